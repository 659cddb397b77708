"""The whole game, headless: a scripted game timed as a process, and its sound checked to the sample.

The script: the opening, the story screen's key, 150 steps of the ball that run the clock
down to the time-out, "n" at the replay prompt and a key for the closing notice.
Usage: whole_game.py BRAX3D OUTDIR
"""
import json
import os
import subprocess
import sys

import report
import tones

STEP_SECONDS = 0.3  # between two of the player's steps
RUNS = 5  # timed runs; the median counts
START_TIMES = ["12:00:00.00", "09:30:15.25", "18:45:30.50", "07:07:07.07", "23:10:05.90",
               "15:20:40.10", "10:11:12.13", "21:00:00.99"]


def run(brax, args, out_dir):
    """Runs the game headless; returns (CPU seconds, exit status)."""
    with open(os.path.join(out_dir, "whole_game.log"), "ab") as log:
        proc = subprocess.Popen([brax, "--headless", *args], stdout=log, stderr=log)
        _, status, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def read_trace(path):
    with open(path) as f:
        return [json.loads(row) for row in f if row.strip()]


def story_time(brax, out_dir, start):
    """Virtual second at which the story screen waits for its key, from a run with no keys."""
    trace = os.path.join(out_dir, "probe.jsonl")
    run(brax, ["--start-time", start, "--until", "600", "--trace", trace], out_dir)
    for event in read_trace(trace):
        if event["ev"] == "text" and "Press any key to continue" in event["text"]:
            return event["t"]
    raise RuntimeError("the story screen never showed in 600 virtual seconds")


def key_script(story):
    """The story key, 150 steps to and fro along the top wall, "n" and a last key."""
    rows = [f"{story + 1:.3f} Space"]
    t = story + 3  # after the greeting's second
    for i in range(150):
        rows.append(f"{t:.3f} {'d' if i % 2 == 0 else 'a'}")
        t += STEP_SECONDS
    rows.append(f"{t + 8:.3f} n")  # the time-out sequence and its message are over by then
    rows.append(f"{t + 9:.3f} Space")
    return "\n".join(rows) + "\n"


def plays_to_time_out(trace):
    """True when the game ran 150 passes to the time-out and the program ended."""
    passes = [e for e in trace if e["ev"] == "pass"]
    hits = [e for e in trace if e["ev"] == "weapon" and e["hit"]]
    ended = any(e["ev"] == "end" for e in trace)
    return len(passes) == 150 and not hits and ended


def find_game(brax, out_dir):
    """A start time (the seed) whose scripted game plays all 150 passes: no wall, no hit."""
    for start in START_TIMES:
        script = os.path.join(out_dir, "game.keys")
        with open(script, "w") as f:
            f.write(key_script(story_time(brax, out_dir, start)))
        trace = os.path.join(out_dir, "game.jsonl")
        wav = os.path.join(out_dir, "game.wav")
        _, code = run(brax, ["--keys", script, "--start-time", start, "--trace", trace,
                             "--audio-out", wav], out_dir)
        events = read_trace(trace)
        if code == 0 and plays_to_time_out(events):
            return start, script, events, wav
    raise RuntimeError("no start time tried gives a game of 150 passes to the time-out")


def time_game(brax, out_dir, start, script, played):
    cpu = sorted(run(brax, ["--keys", script, "--start-time", start], out_dir)[0]
                 for _ in range(RUNS))[RUNS // 2]
    report.line(f"Whole game, headless (start time {start}; median of {RUNS} runs):")
    report.figure("virtual seconds played", played, "s")
    report.figure("CPU seconds (user + system)", cpu, "s")
    report.target("virtual seconds per CPU second", played / cpu, "x", 200, at_most=False)


def expected_runs(events, rate):
    """Stretches of sound the traced tones make: (start, end) samples, tones back to back
    without a rest forming one stretch. Stretches closer than a fade are joined, as they sound."""
    runs = []
    end = 0
    for e in events:
        if e["ev"] != "tone":
            continue
        n = round(e["units"] * rate / tones.UNITS_PER_SECOND)
        if n <= 0:
            continue
        queued = round(e["t"] * 1_000_000) * rate // 1_000_000
        start = max(queued, end)
        end = start + n
        if e["freq"] <= 0 or 2 * e["freq"] >= rate:
            continue  # a rest
        if runs and runs[-1][1] >= start - tones.join_samples(rate):
            runs[-1] = (runs[-1][0], end, runs[-1][2] + 1)
        else:
            runs.append((start, end, 1))
    return runs


def tone_mismatches(events, wav):
    """The expected stretches of sound, and those the recording does not sound exactly:
    (start, end, tones, measured end or None when nothing starts at that sample)."""
    rate, x = tones.read_wav(wav)
    expected = expected_runs(events, rate)
    measured = {}
    for first, last in tones.nonzero_runs(x):
        m = tones.measure_run(x, first, last)
        if m:
            measured[m[0]] = m[1]
    wrong = [(s, e, k, measured.get(s)) for s, e, k in expected if measured.get(s) != e]
    return expected, wrong


def check_tones(events, wav):
    expected, wrong = tone_mismatches(events, wav)
    single = sum(1 for _, _, k in expected if k == 1)
    report.line(f"Sound of the whole game ({wav}):")
    report.figure("tones traced", sum(k for _, _, k in expected), "")
    report.figure("stretches of sound (tones between rests)", len(expected), "",
                  f"({single} of one tone)")
    report.target("stretches not exactly their queued length", len(wrong), "", 0)
    for s, e, k, got in wrong[:3]:
        report.line(f"    expected samples {s}..{e} ({k} tones), measured "
                    f"{'nothing starting there' if got is None else f'end {got}'}")


def main():
    brax, out_dir = sys.argv[1], sys.argv[2]
    start, script, events, wav = find_game(brax, out_dir)
    played = [e for e in events if e["ev"] == "end"][-1]["t"]
    time_game(brax, out_dir, start, script, played)
    check_tones(events, wav)


if __name__ == "__main__":
    main()
