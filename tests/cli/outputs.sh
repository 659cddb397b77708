#!/usr/bin/env bash
# A headless run with every output: the trace is JSON lines in time order ending with "end",
# the screenshots are 640x480 PNG files, the sound is a mono 16-bit 44100 Hz WAV as long as
# the run, and a run with no output options writes nothing.
source "$(dirname "$0")/lib.bash"

run --headless
[ "$STATUS" -eq 0 ] || fail "plain headless run exits $STATUS: $ERR"
[ -z "$(left_files)" ] || fail "a run without outputs wrote: $(left_files)"

printf '0.5 a\n1 type yes\n30 n\n31 Enter\n' >"$WORK/run.keys"
start=$(date +%s%N)
run --headless --keys run.keys --start-time 23:59:59.00 --until 120 --trace trace.jsonl \
    --screenshot 0:first.png --screenshot end:last.png --audio-out sound.wav
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$STATUS" -eq 0 ] || fail "full run exits $STATUS: $ERR"
[ "$elapsed_ms" -lt 5000 ] || fail "full run took $elapsed_ms ms"
rm -f "$WORK/run.keys"

python3 - "$WORK" <<'PY' || fail "outputs are not well-formed"
import json, struct, sys, wave, zlib
work = sys.argv[1]
events = [json.loads(line) for line in open(f"{work}/trace.jsonl")]
assert events and events[-1]["ev"] == "end", events[-1:]
times = [e["t"] for e in events]
assert times == sorted(times), "trace times go backwards"
assert all(set(e) >= {"t", "ev"} for e in events)
end_time = times[-1]
for name in ("first.png", "last.png"):
    data = open(f"{work}/{name}", "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    w, h = struct.unpack(">II", data[16:24])
    assert (w, h) == (640, 480), (name, w, h)
with wave.open(f"{work}/sound.wav") as w:
    assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 44100)
    assert abs(w.getnframes() - end_time * 44100) <= 1, (w.getnframes(), end_time)
PY
[ "$(left_files | sort | tr '\n' ' ')" = "first.png last.png sound.wav trace.jsonl " ] ||
    fail "full run left: $(left_files)"

# A trace into a pipe goes straight there: the pipe stays, with nothing left beside it.
rm -f "$WORK"/*.png "$WORK"/*.wav "$WORK"/*.jsonl
mkfifo "$WORK/pipe"
cat "$WORK/pipe" >"$WORK/../piped-$$.jsonl" &
run --headless --trace pipe
wait
[ "$STATUS" -eq 0 ] || fail "trace into a pipe exits $STATUS: $ERR"
tail -n 1 "$WORK/../piped-$$.jsonl" | grep -q '"ev":"end"}$' ||
    fail "trace into a pipe does not end with its end: $(tail -n 1 "$WORK/../piped-$$.jsonl")"
rm -f "$WORK/../piped-$$.jsonl"
[ -p "$WORK/pipe" ] || fail "the pipe was replaced"
[ "$(left_files)" = pipe ] || fail "trace into a pipe left: $(left_files)"

finish
