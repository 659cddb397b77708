#!/bin/sh
# Build-time man page maker: the section 6 page of brax3d written from the program's own
# --help and --version, so the page says what --help says, word for word.
#
# Usage: man_page.sh BINARY SUMMARY DATE OUT
#
# How --help is read: the first line is the synopsis and the paragraph after it the
# description; an unindented line ending in ":" opens a section ("Options..." ones become
# subsections of OPTIONS), and "Heading: text" opens one with its text; a line indented by
# two with a gap of two or more spaces is an item (term, gap, description), deeper lines
# continue it, and deeper lines with such a gap are a table within it.
set -eu
[ $# -eq 4 ] || { echo "usage: man_page.sh BINARY SUMMARY DATE OUT" >&2; exit 2; }
binary=$1 summary=$2 date=$3 out=$4

help=$("$binary" --help)
version=$("$binary" --version)
printf '%s\n' "$help" | awk -v version="$version" -v summary="$summary" -v date="$date" '
# roff escapes: backslashes, minus signs in option names, a leading control character.
function esc(s,    r, i, c, prev, option) {
    gsub(/\\/, "\\e", s)
    r = ""; prev = " "; option = 0
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (index(" (\"[/", prev) > 0) option = (c == "-")
        if (c == "-" && option) r = r "\\-"; else r = r c
        prev = c
    }
    if (r ~ /^[.\047]/) r = "\\&" r
    return r
}
# An item term: option names in bold and their values in italics; keys all in bold.
function term(s,    n, w, i, r) {
    n = split(s, w, " ")
    r = ""
    for (i = 1; i <= n; i++) {
        if (i > 1) r = r " "
        if (!in_options || w[i] ~ /^-/) r = r "\\fB" esc(w[i]) "\\fR"
        else r = r "\\fI" esc(w[i]) "\\fR"
    }
    return r
}
function end_table() {
    if (in_table) { print ".fi"; print ".RE"; in_table = 0; return 1 }
    return 0
}
function section(name) {
    end_table(); in_item = 0; para = 0
    if (name ~ /^Options/) {
        if (!options_seen) print ".SH OPTIONS"
        options_seen = 1; in_options = 1
        print ".SS \"" name "\""
    } else {
        in_options = 0
        print ".SH " toupper(name)
    }
}
function text(s) {
    if (para) { print ".PP"; para = 0 }
    print esc(s)
}
BEGIN {
    split(version, v, " ")
    print ".TH BRAX3D 6 \"" date "\" \"" version "\" \"Games\""
    print ".SH NAME"
    print v[1] " \\- " tolower(substr(summary, 1, 1)) substr(summary, 2)
}
NR == 1 {
    sub(/^Usage: /, "")
    print ".SH SYNOPSIS"
    n = split($0, w, " ")
    line = "\\fB" esc(w[1]) "\\fR"
    for (i = 2; i <= n; i++) {
        x = esc(w[i]); gsub(/[A-Z][A-Z]+/, "\\fI&\\fR", x); line = line " " x
    }
    print line
    print ".SH DESCRIPTION"
    next
}
/^$/ { end_table(); para = 1; next }
/^[^ ].*:$/ { section(substr($0, 1, length($0) - 1)); next }
/^[A-Z][A-Za-z ]*: / {
    i = index($0, ": ")
    section(substr($0, 1, i - 1))
    text(substr($0, i + 2))
    next
}
/^  [^ ]/ {
    end_table()
    line = substr($0, 3)
    if (match(line, /[^ ]  +[^ ]/)) {
        t = substr(line, 1, RSTART)
        d = substr(line, RSTART + RLENGTH - 1)
        print ".TP"
        print term(t)
        print esc(d)
        in_item = 1; para = 0
    } else {
        in_item = 0
        para = 1
        text(line)
    }
    next
}
/^   / {
    line = $0; sub(/^ +/, "", line)
    if (in_item && line ~ /[^ ]  +[^ ]/) {
        if (!in_table) { print ".RS"; print ".nf"; in_table = 1 }
        print esc(line)
    } else {
        # Text after a table goes on at the indent of its item.
        if (end_table()) print ".IP"
        text(line)
    }
    next
}
# Unindented text after an item or a table is a paragraph of the section, not of the item.
{
    if (end_table() || in_item) para = 1
    in_item = 0
    text($0)
}
END { end_table() }
' >"$out.tmp"
mv "$out.tmp" "$out"
