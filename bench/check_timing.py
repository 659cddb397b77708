"""Reads the timing benchmarks' JSON: the idle player's extra turns and the one-second pause."""
import json
import sys

import report


def main():
    with open(sys.argv[1]) as f:
        runs = {b["name"]: b for b in json.load(f)["benchmarks"]}
    chosen = runs["BM_idle_extra_turns/wall:0/iterations:1/manual_time"]
    real = runs["BM_idle_extra_turns/wall:1/iterations:1/manual_time"]
    pause = runs["BM_pause_one_second/iterations:5/manual_time"]
    sound = runs["BM_window_sound/iterations:1/manual_time"]
    report.line("Timing on the real host (wall clock) beside the game's own clock:")
    report.figure("extra enemy turn interval, headless (as chosen)", chosen["interval_s"], "s")
    report.figure("extra enemy turn interval, real host", real["interval_s"], "s")
    # The window runs on the run's own clock: its turns come at the very moments headless.
    report.exact("real host's turns at the headless moments (1 yes)", real["same_moments"], 1)
    report.target("worst stray of one interval from headless", real["worst_stray_ms"], "ms",
                  1000 / 60, note="(one display frame)")
    report.figure("pause_seconds 1: ticks", pause["ticks"], "")
    report.target("pause_seconds 1: worst error of 5 runs (0.989 s)",
                  pause["worst_error_ms"], "ms", 5)
    report.line("The sound device fed from the game's thread (two tunes, twenty steps' tones):")
    report.figure("device callbacks", sound["callbacks"], "")
    report.exact("underruns in the middle of a sound", sound["underruns"], 0)
    report.target("most samples waiting for the device", sound["most_waiting_ms"], "ms", 100,
                  note="(the lead the game's thread keeps)")


if __name__ == "__main__":
    main()
