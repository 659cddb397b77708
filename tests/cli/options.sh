#!/usr/bin/env bash
# Options as a user gives them: help and version, and every kind of bad option refused in
# one line with status 2 and nothing written.
source "$(dirname "$0")/lib.bash"

run --help
[ "$STATUS" -eq 0 ] || fail "--help exits $STATUS"
for word in --help --version --fullscreen --no-fullscreen --scale --mute --no-mute --volume \
    --vsync --no-vsync --config --print-config --save-config brax3d.conf --headless --keys \
    --start-time --until --screenshot --audio-out --trace --record Alt+Enter F11 Controls; do
    grep -q -- "$word" <<<"$OUT" || fail "--help does not mention $word"
done
[ -z "$ERR" ] || fail "--help writes to stderr: $ERR"

run --version
[ "$STATUS" -eq 0 ] || fail "--version exits $STATUS"
grep -Eq '^brax3d [0-9]+\.[0-9]+\.[0-9]+$' <<<"$OUT" || fail "--version prints '$OUT'"

# Each line: the arguments, then after '|' a part of the expected message.
while IFS='|' read -r args message; do
    [ -n "$args" ] || continue
    # shellcheck disable=SC2086
    run $args
    [ "$STATUS" -eq 2 ] || fail "'$args' exits $STATUS, not 2"
    [ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "'$args' writes more than one line: $ERR"
    grep -q '^brax3d: ' <<<"$ERR" || fail "'$args' message lacks the program name: $ERR"
    grep -qF -- "$message" <<<"$ERR" || fail "'$args' says '$ERR', not '$message'"
    [ -z "$(left_files)" ] || fail "'$args' left files: $(left_files)"
done <<'CASES'
--frobnicate|unknown option --frobnicate
stray|unexpected argument "stray"
--scale|--scale needs a value
--scale 0|--scale wants a whole number
--scale big|--scale wants a whole number
--mute=1|--mute takes no value
--headless --headless|--headless is given twice
--headless --until|--until needs a value
--headless --until 0|--until wants seconds
--headless --until soon|--until wants seconds
--headless --start-time 7:00:00.00|--start-time wants HH:MM:SS.CC
--headless --start-time 12:00:61.00|--start-time wants HH:MM:SS.CC
--headless --screenshot shot.png|--screenshot wants SECONDS:FILE.png
--headless --screenshot -1:shot.png|--screenshot wants a time
--headless --screenshot 5:|--screenshot needs a file name
--headless --until 10 --screenshot 11:shot.png|after the end of the run
--headless --trace same --screenshot end:same|--screenshot same and --trace same name the same file
--headless --record game.keys|--record works only in the window
--keys game.keys --record again.keys|--record and --keys together
--record same --audio-out same|--audio-out same and --record same name the same file
--record nodir/game.keys|cannot write nodir/game.keys
--until 10|--until works only with --headless
--screenshot end:shot.png|--screenshot works only with --headless
--headless --trace out/missing/trace.jsonl|cannot write out/missing/trace.jsonl
--headless --screenshot end:nodir/shot.png|cannot write nodir/shot.png
--headless --audio-out nodir/sound.wav|cannot write nodir/sound.wav
--headless --trace .|cannot write .: a directory
--volume|--volume needs a value
--volume 101|--volume wants a whole number from 0 to 100, not "101"
--volume loud|--volume wants a whole number
--mute --no-mute|--mute and --no-mute contradict each other
--no-fullscreen=1|--no-fullscreen takes no value
--config|--config needs a value
--headless --config my.conf|--config works only without --headless
--headless --print-config|--print-config works only without --headless
--headless --save-config|--save-config works only without --headless
CASES

# The screenshot's file is opened before the trace's fails: it must not be left behind.
run --headless --screenshot end:ok.png --trace nodir/trace.jsonl
[ "$STATUS" -eq 2 ] || fail "a second bad output exits $STATUS"
grep -qF "cannot write nodir/trace.jsonl" <<<"$ERR" || fail "a second bad output: $ERR"
[ -z "$(left_files)" ] || fail "a second bad output left: $(left_files)"

# An output in a directory that cannot be written (not for root, who writes anywhere).
mkdir "$WORK/locked" && chmod 500 "$WORK/locked"
if [ ! -w "$WORK/locked" ]; then
    run --headless --screenshot end:ok.png --trace locked/trace.jsonl
    [ "$STATUS" -eq 2 ] || fail "unwritable directory exits $STATUS"
    grep -qF "cannot write locked/trace.jsonl" <<<"$ERR" || fail "unwritable directory: $ERR"
    [ "$(left_files)" = locked ] || fail "unwritable directory left: $(left_files)"
fi
chmod 700 "$WORK/locked" && rmdir "$WORK/locked"

finish
