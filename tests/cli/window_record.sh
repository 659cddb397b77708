#!/usr/bin/env bash
# A game played on the real window under Xvfb and recorded with --record plays again headless
# line for line: the same passes, weapons, texts, talk replies and keys at the same moments,
# and the same sound. The session holds walls, a talk edited with Left, Insert and Backspace,
# an idle stretch, a kill or a catch, a second game after "y" and the closing notice. A
# session ended by a signal records its end, and plays again up to there.
source "$(dirname "$0")/lib.bash"
needs Xvfb xdotool

python3 - "$BIN" "$WORK" <<'PY' || fail "a recorded session does not play again headless"
import filecmp, os, signal, sys, time
import recorded_session as rs
import xwindow as xw

BIN, WORK = sys.argv[1], sys.argv[2]
path = lambda name: os.path.join(WORK, name)


def replays(recording, window_trace, window_wav):
    """Problems between the window's run and the recording's headless replay."""
    problems = []
    replay = rs.run_headless(BIN, recording, path("replay.jsonl"), "--audio-out", path("replay.wav"))
    window = rs.without_presents(xw.trace_of(window_trace))
    if window != replay:
        first = next((i for i, (a, b) in enumerate(zip(window, replay)) if a != b),
                     min(len(window), len(replay)))
        problems.append(f"the replay parts at line {first}: window "
                        f"{window[first:first + 1]}, replay {replay[first:first + 1]}")
    if not filecmp.cmp(window_wav, path("replay.wav"), shallow=False):
        problems.append("the replay's sound differs from the window's")
    return problems, window


start, plan, _ = rs.find_session(BIN, WORK)
keys = [(t, rs.xdo_key(k)) for t, k in plan]
for attempt in (1, 2, 3):
    status, err = rs.play_on_window(BIN, ["--start-time", start, "--record", path("game.keys"),
                                          "--trace", path("window.jsonl"), "--audio-out",
                                          path("window.wav")], keys)
    assert status == 0, (status, err)
    recording = open(path("game.keys")).read().splitlines()
    assert f"start-time {start}" in recording, recording[:5]
    assert not any(line.endswith(" stop") for line in recording), "a stop in a session that ended"
    problems, window = replays(path("game.keys"), path("window.jsonl"), path("window.wav"))
    assert not problems, problems
    found = rs.ingredients(window)
    passes = sum(1 for e in window if e["ev"] == "pass")
    print(f"attempt {attempt}: {passes} passes and {len(window)} lines replayed alike; "
          f"{len(recording)} lines recorded; {found}")
    if all(found.values()):
        break
    # The player's keys landed a poll apart from the plan's: a different game, still replayed.
    print("the session missed a part of its plan; playing it again", file=sys.stderr)
assert all(found.values()), found

# Ended by a signal in the first steps: the recording's stop ends the replay at the same moment.
cut_command = [BIN, "--scale", "1", "--record", path("cut.keys"), "--trace", path("cut.jsonl"),
               "--audio-out", path("cut.wav")]
with xw.own_display() as (display, _), xw.game_on(display, cut_command, stderr=None) as proc:
    time.sleep(rs.STORY_KEY_AT)
    window_id = xw.game_window(display, proc.pid)
    assert window_id is not None, "the game opened no window"
    for key in ("space", "d"):
        xw.press(display, window_id, key)
        time.sleep(0.8)
    time.sleep(1.0)
    proc.send_signal(signal.SIGTERM)
    assert proc.wait(timeout=10) == 0
cut = open(path("cut.keys")).read().splitlines()
assert cut[-1].endswith(" stop"), cut[-3:]
problems, window = replays(path("cut.keys"), path("cut.jsonl"), path("cut.wav"))
assert not problems, problems
assert window[-1]["ev"] == "end" and abs(window[-1]["t"] - float(cut[-1].split()[0])) < 1e-6
print(f"ended by a signal at {window[-1]['t']:.3f} s: {len(window)} lines replayed alike")
PY
finish
