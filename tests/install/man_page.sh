#!/usr/bin/env bash
# The man page says what --help says: the page as man shows it, from its synopsis on, has
# the words of --help in their order, and only the section names in between; groff finds
# nothing wrong with it.
# Usage: man_page.sh BINARY MAN_PAGE

# The command-line tests' scratch directory and checks, and $BIN.
source "$(dirname "$0")/../cli/lib.bash"
PAGE=$2

# The page as plain text, without hyphenation or adjustment, in lines long enough that no
# word is broken.
rendered=$(groff -man -Tascii -rLL=300n -rHY=0 -dAD=l -P-cbou -ww "$PAGE" 2>"$WORK/warnings")
[ -s "$WORK/warnings" ] && fail "groff warns: $(cat "$WORK/warnings")"

# Words one a line, without the colons that end headings (help's "Controls:" is the page's
# CONTROLS) and in one case.
words() { tr -s ' \t\n' '\n\n\n' | sed 's/:$//' | grep -v '^$' | tr '[:upper:]' '[:lower:]'; }

help_words=$("$BIN" --help | sed '1s/^Usage: //' | words)
page_words=$(sed -n '/^SYNOPSIS/,$p' <<<"$rendered" | sed '$d' |
    grep -vxE ' *(SYNOPSIS|DESCRIPTION|OPTIONS)' | words)
diff <(echo "$help_words") <(echo "$page_words") >"$WORK/diff" ||
    fail "the man page and --help disagree (< --help, > page): $(cat "$WORK/diff")"

# Each paragraph --help begins at the left margin (after a blank line, a heading or an
# indented line) begins a paragraph at the page's left margin, not inside the item above it.
body=$(sed -E ':a; s/([^ ])  +([^ ])/\1 \2/; ta' <<<"$rendered")
previous=indented
while IFS= read -r line; do
    if [ -z "$line" ] || [[ "$line" == " "* ]] || [[ "$line" == *: ]]; then
        previous=break
        continue
    fi
    starts=$line
    [[ "$line" =~ ^[A-Z][A-Za-z\ ]*:\ (.*)$ ]] && starts=${BASH_REMATCH[1]}
    if [ "$previous" = break ]; then
        first=$(tr -s ' ' <<<"$starts" | cut -d' ' -f1-3)
        awk -v p="       $first" 'index($0, p) == 1 && substr($0, 8, 1) != " " { found = 1 } END { exit !found }' \
            <<<"$body" || fail "'$first...' does not begin a paragraph at the page's margin"
    fi
    previous=text
done < <("$BIN" --help | tail -n +2)

grep -q "^NAME" <<<"$rendered" || fail "the page has no NAME section"
grep -qE "^ +brax3d - [a-z]" <<<"$rendered" || fail "the page's NAME line is not 'brax3d - ...'"
version=$("$BIN" --version)
grep -qF "$version" <<<"$(tail -1 <<<"$rendered")" || fail "the page's footer lacks '$version'"
grep -q '^\.TH BRAX3D 6 ' "$PAGE" || fail "the page is not in section 6"

finish
