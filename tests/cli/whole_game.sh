#!/usr/bin/env bash
# A whole scripted session as a user would run it: the opening, the story screen, a game
# quit with q, "n" to the replay prompt and a key for the closing notice. The program ends
# by itself, quickly, and the same script gives the same trace, picture and sound twice;
# the keys of its trace, replayed, give that trace again.
source "$(dirname "$0")/lib.bash"

cat >"$WORK/session.keys" <<'KEYS'
# the story screen waits for a key
12 Space
# quit the game, refuse another, and leave the closing notice
16 q
20 n
21 Enter
KEYS

for round in 1 2; do
    start=$(date +%s%N)
    run --headless --keys session.keys --until 600 --trace "trace$round.jsonl" \
        --screenshot "end:end$round.png" --screenshot "11:story$round.png" \
        --audio-out "sound$round.wav"
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [ "$STATUS" -eq 0 ] || fail "round $round exits $STATUS: $ERR"
    [ -z "$ERR" ] || fail "round $round writes to stderr: $ERR"
    [ "$elapsed_ms" -lt 3000 ] || fail "round $round took $elapsed_ms ms of wall time"
done

python3 - "$WORK" <<'PY' || fail "the session's outputs are not what the game did"
import json, sys, wave
work = sys.argv[1]
events = [json.loads(line) for line in open(f"{work}/trace1.jsonl")]
kinds = [e["ev"] for e in events]
assert kinds[-1] == "end" and kinds.count("end") == 1, kinds[-3:]
end = events[-1]["t"]
assert 21 <= end < 600, f"the program did not end by itself after the last key: {end}"
modes = [e["mode"] for e in events if e["ev"] == "mode"]
assert 13 in modes and modes[-1] == 12, modes
texts = [e["text"] for e in events if e["ev"] == "text"]
assert any("Do you want to play Brax Volto 3D again?" in t for t in texts)
assert any("Coming soon:" in t for t in texts)
keys = [e["key"] for e in events if e["ev"] == "key"]
assert keys == ["Space", "q", "n", "Enter"], keys
assert sum(1 for k in kinds if k == "tone") >= 56, "the two opening tunes were not queued"
with wave.open(f"{work}/sound1.wav") as w:
    frames = w.readframes(w.getnframes())
    assert abs(w.getnframes() - end * 44100) <= 1
samples = memoryview(frames).cast("h")
assert max(samples) > 1000 and min(samples) < -1000, "the sound is silent"
assert max(samples) < 32767 * 0.5, "the sound is too loud"
PY

for f in trace sound end story; do
    ext=$([ $f = trace ] && echo jsonl || ([ $f = sound ] && echo wav || echo png))
    cmp -s "$WORK/${f}1.$ext" "$WORK/${f}2.$ext" || fail "$f differs between two runs"
done
cmp -s "$WORK/story1.png" "$WORK/end1.png" && fail "the story and the closing notice look alike"

# The key lines of the trace, as "TIME KEY" lines, are a key script that plays the same run.
python3 -c '
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["ev"] == "key":
        print("%.6f %s" % (e["t"], e["key"]))
' "$WORK/trace1.jsonl" >"$WORK/replay.keys"
run --headless --keys replay.keys --until 600 --trace replay.jsonl
[ "$STATUS" -eq 0 ] || fail "the replay exits $STATUS: $ERR"
cmp -s "$WORK/trace1.jsonl" "$WORK/replay.jsonl" || fail "the trace's keys play another run"

finish
