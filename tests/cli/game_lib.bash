# Helpers of the game_*.sh tests: play one scripted game to the replay prompt and check what
# the trace shows. Each key script begins with a "# start time HH:MM:SS.CC" line, and its
# last key ends the game. (Whole games to a win, a weapon or the time-out are played by the
# player of tests/whole_game_test.cpp, which needs no timings.)
source "$(dirname "$0")/lib.bash"

# play_game KEYS [EXTRA_LINES]: runs the game script KEYS (a file beside this one) from its
# start time, with "n" at the replay prompt and Enter on the closing notice after its last
# key; EXTRA_LINES (key lines, "+SECONDS KEY" counted from the last key) replace those.
play_game() {
    local keys="$(dirname "$0")/$1" extra="${2:-+8 n
+9 Enter}"
    local start last
    start=$(sed -n 's/^# start time //p' "$keys")
    last=$(grep -v '^#' "$keys" | tail -1 | cut -d' ' -f1)
    {
        cat "$keys"
        while read -r offset key; do
            python3 -c "print(f'{$last + ${offset#+}:.3f} $key')"
        done <<<"$extra"
    } >"$WORK/game.keys"
    run --headless --keys game.keys --start-time "$start" --until 1200 --trace trace.jsonl
    [ "$STATUS" -eq 0 ] || fail "$1 exits $STATUS: $ERR"
}

# check_trace PYTHON: runs PYTHON with `events` (the trace), `texts` (the texts shown, in
# order), `passes` and `weapons` (those events) defined, and `after(a, b)`: whether text b
# was shown after the first showing of text a.
check_trace() {
    python3 - "$WORK/trace.jsonl" "$1" <<'PY' || fail "the trace does not show the game's end"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
texts = [e["text"] for e in events if e["ev"] == "text"]
passes = [e for e in events if e["ev"] == "pass"]
weapons = [e for e in events if e["ev"] == "weapon"]
def after(a, b):
    return a in texts and b in texts[texts.index(a) + 1:]
assert events[-1]["ev"] == "end", "the program did not end"
assert after("Do you want to play Brax Volto 3D again?", "         Coming soon:  Vorn Alpha v0.1")
exec(sys.argv[2])
PY
}
