#!/usr/bin/env bash
# The sound a headless run records: every stretch of tones lasts exactly its queued units,
# to the sample, and starts on the sample its queueing time gives (the opening's two tunes
# and the player's step tones, read back by the benchmark's WAV reader).
source "$(dirname "$0")/lib.bash"
BENCH=$(cd "$(dirname "$0")/../../bench" && pwd)

printf '20 Space\n23 d\n23.5 a\n24 d\n24.5 a\n' >"$WORK/steps.keys"
run --headless --keys steps.keys --until 30 --trace trace.jsonl --audio-out sound.wav
[ "$STATUS" -eq 0 ] || fail "the headless run gives status $STATUS: $ERR"
python3 - "$BENCH" "$WORK" <<'PY' || fail "the recorded tones do not last their queued units"
import json, sys
sys.path.insert(0, sys.argv[1])
import whole_game
work = sys.argv[2]
events = [json.loads(row) for row in open(f"{work}/trace.jsonl")]
expected, wrong = whole_game.tone_mismatches(events, f"{work}/sound.wav")
steps = [e for e in events if e["ev"] == "tone" and e["freq"] == 70]
assert len(expected) > 20 and len(steps) >= 4, (len(expected), len(steps))
assert not wrong, wrong[:3]
PY
finish
