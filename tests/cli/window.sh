#!/usr/bin/env bash
# The windowed program on SDL's dummy drivers, as a user's session ends: a signal ends it
# with status 0 and complete outputs; no sound device costs one warning; no display at all
# is one clear line and status 1.
source "$(dirname "$0")/lib.bash"

# start_game ARGS...: the program in the background on dummy drivers; sets PID.
start_game() {
    (cd "$WORK" && exec env SDL_VIDEODRIVER=dummy "$BIN" "$@" >"$WORK/.out" 2>"$WORK/.err") &
    PID=$!
}

# stop_game SIGNAL: sends it once the opening has run a while; sets STATUS and ERR.
stop_game() {
    sleep 1.5
    kill "-$1" "$PID"
    wait "$PID"
    STATUS=$?
    ERR=$(cat "$WORK/.err")
    rm -f "$WORK/.out" "$WORK/.err"
}

SDL_AUDIODRIVER=dummy start_game --trace trace.jsonl --audio-out sound.wav
stop_game TERM
[ "$STATUS" -eq 0 ] || fail "SIGTERM gives status $STATUS: $ERR"
[ -z "$ERR" ] || fail "a run with a sound device writes to stderr: $ERR"
python3 - "$WORK" <<'PY' || fail "the windowed run's outputs are incomplete"
import json, sys, wave
events = [json.loads(line) for line in open(f"{sys.argv[1]}/trace.jsonl")]
shown = [e for e in events if e["ev"] != "present"]  # pictures presented come in between
assert shown[-1]["ev"] == "end" and shown[0]["ev"] == "mode", (shown[0], shown[-1])
assert any(e["ev"] == "present" for e in events)
assert 1.0 < events[-1]["t"] < 10.0, events[-1]
with wave.open(f"{sys.argv[1]}/sound.wav") as w:
    assert (w.getnchannels(), w.getframerate()) == (1, 44100)
    assert w.getnframes() > 44100 // 2, w.getnframes()
PY
rm -f "$WORK/trace.jsonl" "$WORK/sound.wav"

SDL_AUDIODRIVER=nonexistent start_game --mute --audio-out muted.wav
stop_game INT
[ "$STATUS" -eq 0 ] || fail "SIGINT gives status $STATUS: $ERR"
[ -z "$ERR" ] || fail "--mute still looks for a sound device: $ERR"
[ -s "$WORK/muted.wav" ] || fail "--mute --audio-out wrote no sound"
rm -f "$WORK/muted.wav"

SDL_AUDIODRIVER=nonexistent start_game
stop_game TERM
[ "$STATUS" -eq 0 ] || fail "a run without sound gives status $STATUS"
[ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "no sound device: more than one line: $ERR"
grep -q '^brax3d: warning: no sound device' <<<"$ERR" || fail "no sound device: '$ERR'"

(cd "$WORK" && DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=x11 "$BIN" --trace t.jsonl >/dev/null 2>"$WORK/.err")
STATUS=$?
ERR=$(cat "$WORK/.err") && rm -f "$WORK/.err"
[ "$STATUS" -eq 1 ] || fail "no display gives status $STATUS"
[ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "no display: more than one line: $ERR"
grep -q '^brax3d: cannot open a window: ' <<<"$ERR" || fail "no display: '$ERR'"
[ -z "$(left_files)" ] || fail "a run that could not start left: $(left_files)"

finish
