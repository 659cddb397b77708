#!/usr/bin/env bash
# Keys on the real window under Xvfb, as a player presses them: a movement key held for two
# seconds leaves at most one step after it is let go, fifteen keys typed in a burst all
# arrive, and the window bears the game's name. The release is marked by a Shift sent right
# after it, which the game takes in without buffering it; the recording gives the moment it
# did, on the same clock as the trace's reads, so a busy machine's delays count for nothing.
source "$(dirname "$0")/lib.bash"
needs Xvfb xdotool

python3 - "$BIN" "$WORK" <<'PY' || fail "held and typed keys on the window"
import os, sys, time
import xwindow as xw

BIN, WORK = sys.argv[1], sys.argv[2]
STORY_KEY_AT = 10.8  # the story screen is up by about 10.1 s
HOLD_AT, HOLD_SECONDS = 13.0, 2.0
BURST_AT = 16.5
BURST = "xw" * 7 + "x"
MARK = "Shift_L"  # ends a pause but puts nothing in the buffer; recorded as "Shift"
QUIT_AT = 21.5  # the burst's fifteen steps take about two seconds, more with walls hit


def play(attempt):
    trace = os.path.join(WORK, f"trace{attempt}.jsonl")
    recording = os.path.join(WORK, f"recording{attempt}.keys")
    command = [BIN, "--trace", trace, "--record", recording]
    with xw.own_display() as (display, _), xw.game_on(display, command) as game:
        xdo = lambda *args: xw.xdotool(display, *args)
        start = time.monotonic()
        at = lambda t: time.sleep(max(0.0, start + t - time.monotonic()))

        def focus():
            # XTEST keys go to the focused window, and only they repeat while held.
            window = xw.game_window(display, game.pid)
            assert window is not None, "the game opened no window"
            xdo("windowfocus", "--sync", window)
            return window

        at(STORY_KEY_AT)
        window = focus()
        name = xdo("getwindowname", window)
        xdo("key", "space")
        at(HOLD_AT)
        focus()
        xdo("keydown", "d")
        time.sleep(HOLD_SECONDS)
        xdo("keyup", "d")
        xdo("getwindowname", window)  # a round trip: the server has taken the release
        xdo("key", MARK)  # so the game hears the mark after the release
        at(BURST_AT)
        focus()
        # Down and up in turn: the same key pressed again within 2 ms is taken by SDL for an
        # autorepeat, as X reports a held key without detectable repeats.
        xdo("type", "--delay", "1", BURST)
        at(QUIT_AT)
        for key in ("q", "n", "Return"):
            focus()
            xdo("key", key)
            time.sleep(1.0)
        status = game.wait(timeout=30)
    assert status == 0, (status, game.stderr.read())
    events = xw.trace_of(trace)
    keys = [(e["t"], e["key"]) for e in events if e["ev"] == "key"]
    hits = [e["t"] for e in events if e["ev"] == "weapon" and e["hit"]]
    texts = [e["text"] for e in events if e["ev"] == "text"]
    # The moment the game took in the mark, which came after the release: any step read
    # later was a key still waiting when the release came.
    up = next(float(line.split()[0]) for line in open(recording)
              if line.split()[1:] == ["Shift"])
    quit_at = next((t for t, k in keys if k == "q"), None)
    spoiled = quit_at is None or any(h < quit_at for h in hits) or "Vareza: Yeah!!! Vareza Rulez." in texts
    held = [t for t, k in keys if k == "d"]
    after = [t for t in held if t > up]
    typed = [k for t, k in keys if k in "xw" and t > up]
    return spoiled, name, held, after, typed, keys


for attempt in (1, 2):
    spoiled, name, held, after, typed, keys = play(attempt)
    if not spoiled:
        break
    print("the game ended before its Q (a weapon or a catch); trying again", file=sys.stderr)
print(f"window name {name!r}; D held 2 s: {len(held) - len(after)} steps while held, "
      f"{len(after)} after the release; {len(typed)} of 15 typed keys arrived")
assert not spoiled, keys
assert name == "Brax Volto 3D", name
assert len(held) - len(after) >= 5, held  # the repeats kept the ball rolling
assert len(after) <= 1, (after, held)
assert len(typed) == 15, keys
PY
finish
