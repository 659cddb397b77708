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
    report.line("Timing on the real host (wall clock) beside the game's own clock:")
    report.figure("extra enemy turn interval, headless (as chosen)", chosen["interval_s"], "s")
    report.figure("extra enemy turn interval, real host", real["interval_s"], "s")
    for host, run in (("headless", chosen), ("real host", real)):
        # Every interval must have 101: show whichever extreme strays, if one does.
        odd = run["max_polls"] if run["max_polls"] != 101 else run["min_polls"]
        report.exact(f"polls between extra turns, {host}", odd, 101)
    report.target("worst stray of one interval from headless", real["worst_stray_ms"], "ms",
                  1000 / 60, note="(one display frame)")
    report.figure("pause_seconds 1: ticks", pause["ticks"], "")
    report.target("pause_seconds 1: worst error of 5 runs (0.989 s)",
                  pause["worst_error_ms"], "ms", 5)


if __name__ == "__main__":
    main()
