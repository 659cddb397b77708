#!/usr/bin/env bash
# A recording played back on the real window under Xvfb with --keys: at real speed, the
# keyboard's keys ignored, and line for line the run the recording gives headless, its sound
# too. Escape ends the playback where it is, and a recording's stop line ends it there.
source "$(dirname "$0")/lib.bash"
needs Xvfb xdotool

python3 - "$BIN" "$WORK" <<'PY' || fail "a recording played back in the window"
import filecmp, os, sys
import recorded_session as rs
import xwindow as xw

BIN, WORK = sys.argv[1], sys.argv[2]
path = lambda name: os.path.join(WORK, name)
START = "08:15:42.37"

# A short game: walls, a talk, an idle stretch, q; "n" and the closing notice.
prober = rs.Prober(BIN, WORK)
events = prober.run(START, [(rs.STORY_KEY_AT, "Space")], "--until", "14")
plan, t = rs.opening_plan(rs.walk_to_wall(next(e["list"] for e in events if e["ev"] == "obstacles")))
plan += [(t - rs.IDLE_SECONDS + 2.0, "q"), (t - rs.IDLE_SECONDS + 4.0, "n"),
         (t - rs.IDLE_SECONDS + 5.0, "Enter")]
rs.write_plan(path("game.keys"), START, plan)
headless = rs.run_headless(BIN, path("game.keys"), path("headless.jsonl"), "--audio-out",
                           path("headless.wav"))
assert headless[-1]["ev"] == "end" and any(e["ev"] == "pass" for e in headless)

# The player's keys during the playback, every one of which the game would take.
ignored = [(11.5, "d"), (12.2, "q"), (13.0, "t"), (t - rs.IDLE_SECONDS + 3.0, "y")]
status, err = rs.play_on_window(BIN, ["--keys", path("game.keys"), "--trace",
                                      path("window.jsonl"), "--audio-out", path("window.wav")],
                                ignored)
assert status == 0, (status, err)
window = xw.trace_of(path("window.jsonl"))
assert rs.without_presents(window) == headless, "the playback is not the headless run"
assert filecmp.cmp(path("window.wav"), path("headless.wav"), shallow=False), "its sound differs"
# At real speed: each picture went out at the real moment of the run it shows, give or take
# the machine's hiccups.
lag = [e["clock"] - e["t"] for e in window if e["ev"] == "present"]
assert max(lag) - min(lag) < 0.25, (min(lag), max(lag))
print(f"played back alike: {len(headless)} lines over {headless[-1]['t']:.1f} s, "
      f"{len(lag)} pictures, lag spread {max(lag) - min(lag):.3f} s")

# Escape ends it where it stands: the lines so far are the headless run's.
status, err = rs.play_on_window(BIN, ["--keys", path("game.keys"), "--trace",
                                      path("escaped.jsonl")], [(12.5, "Escape")])
assert status == 0, (status, err)
escaped = rs.without_presents(xw.trace_of(path("escaped.jsonl")))
end = escaped[-1]
assert end["ev"] == "end" and 12.4 < end["t"] < 14.0, end
assert escaped[:-1] == [e for e in headless if e["t"] < end["t"]], "Escape changed the run"

# A recording's stop line ends the run at its moment, in the window as headless.
with open(path("cut.keys"), "w") as f:
    f.write(f"start-time {START}\n")
    f.writelines(f"{t:.6f} {k}\n" for t, k in plan if t < 13.0)
    f.write("13.250000 stop\n")
cut_headless = rs.run_headless(BIN, path("cut.keys"), path("cut-headless.jsonl"))
status, err = rs.play_on_window(BIN, ["--keys", path("cut.keys"), "--trace", path("cut.jsonl")])
assert status == 0, (status, err)
cut = rs.without_presents(xw.trace_of(path("cut.jsonl")))
assert cut == cut_headless and cut[-1]["t"] == 13.25, (cut[-1], cut_headless[-1])
print(f"Escape ended it at {end['t']:.3f} s; the stop line at {cut[-1]['t']:.3f} s")
PY
finish
