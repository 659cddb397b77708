#!/usr/bin/env bash
# The man page says what --help says: the page as man shows it, from its synopsis on, has
# the words of --help in their order, and only the section names in between; groff finds
# nothing wrong with it.
# Usage: man_page.sh BINARY MAN_PAGE
set -u
BIN=$1 PAGE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILS=0
fail() {
    echo "FAIL: $*" >&2
    FAILS=$((FAILS + 1))
}

# The page as plain text, without hyphenation or adjustment, in lines long enough that no
# word is broken.
rendered=$(groff -man -Tascii -rLL=300n -rHY=0 -P-cbou -ww "$PAGE" 2>"$WORK/warnings")
[ -s "$WORK/warnings" ] && fail "groff warns: $(cat "$WORK/warnings")"

# Words one a line, without the colons that end headings (help's "Controls:" is the page's
# CONTROLS) and in one case.
words() { tr -s ' \t\n' '\n\n\n' | sed 's/:$//' | grep -v '^$' | tr '[:upper:]' '[:lower:]'; }

help_words=$("$BIN" --help | sed '1s/^Usage: //' | words)
page_words=$(sed -n '/^SYNOPSIS/,$p' <<<"$rendered" | sed '$d' |
    grep -vxE ' *(SYNOPSIS|DESCRIPTION|OPTIONS)' | words)
diff <(echo "$help_words") <(echo "$page_words") >"$WORK/diff" ||
    fail "the man page and --help disagree (< --help, > page): $(cat "$WORK/diff")"

grep -q "^NAME" <<<"$rendered" || fail "the page has no NAME section"
grep -qE "^ +brax3d - [a-z]" <<<"$rendered" || fail "the page's NAME line is not 'brax3d - ...'"
version=$("$BIN" --version)
grep -qF "$version" <<<"$(tail -1 <<<"$rendered")" || fail "the page's footer lacks '$version'"
grep -q '^\.TH BRAX3D 6 ' "$PAGE" || fail "the page is not in section 6"

if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
