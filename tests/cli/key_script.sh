#!/usr/bin/env bash
# Key scripts as a user writes them: a good one runs; an unreadable one or one with a bad
# line stops the program before anything runs, naming the file and line, with status 2.
source "$(dirname "$0")/lib.bash"

cat >"$WORK/good.keys" <<'KEYS'
# opening: any key
1.5 Space
2 type hello, world
  3.25 Enter   # a comment after a key
4 Shift
4 F1
KEYS
run --headless --keys good.keys --until 60 --trace trace.jsonl
[ "$STATUS" -eq 0 ] || fail "good script exits $STATUS: $ERR"
[ -s "$WORK/trace.jsonl" ] || fail "good script wrote no trace"
rm -f "$WORK/trace.jsonl" "$WORK/good.keys"

run --headless --keys absent.keys --trace trace.jsonl
[ "$STATUS" -eq 2 ] || fail "missing script exits $STATUS"
grep -qF "cannot read key script absent.keys" <<<"$ERR" || fail "missing script: $ERR"
[ -z "$(left_files)" ] || fail "missing script left: $(left_files)"

mkdir "$WORK/adir"
run --headless --keys adir
[ "$STATUS" -eq 2 ] || fail "a directory as script exits $STATUS"
grep -qF "cannot read key script adir" <<<"$ERR" || fail "directory as script: $ERR"
rmdir "$WORK/adir"

# Each case: the script's text (\n for line ends), '|', the expected message.
while IFS='|' read -r text message; do
    [ -n "$text" ] || continue
    printf '%b' "$text" >"$WORK/bad.keys"
    run --headless --keys bad.keys --trace trace.jsonl --audio-out sound.wav \
        --screenshot end:shot.png
    [ "$STATUS" -eq 2 ] || fail "script '$text' exits $STATUS"
    [ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "script '$text' writes more than a line: $ERR"
    grep -qF -- "$message" <<<"$ERR" || fail "script '$text' says '$ERR', not '$message'"
    rm -f "$WORK/bad.keys"
    [ -z "$(left_files)" ] || fail "script '$text' left: $(left_files)"
done <<'CASES'
soon a|brax3d: bad.keys:1: bad time "soon"
1 a\n\n# fine\n1,5 b|brax3d: bad.keys:4: bad time "1,5"
2 a\n1 b|brax3d: bad.keys:2: time 1 comes before the line above
1|brax3d: bad.keys:1: missing key after the time
1 Return|brax3d: bad.keys:1: unknown key "Return"
1 F13|brax3d: bad.keys:1: unknown key "F13"
1 a b|brax3d: bad.keys:1: unexpected "b" after the key
1 type |brax3d: bad.keys:1: nothing to type
1 \\xff|brax3d: bad.keys:1: unknown key "\xff"
CASES

finish
