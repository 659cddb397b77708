"""The real windowed game under Xvfb: idle CPU and wake-ups, peak memory, start-up time and
key latency.

Starts Xvfb, runs the game in it with the SDL dummy audio driver and a trace, and reads
the process's own accounting from /proc while it waits on the story screen and in play.
Keys go in through xdotool. The trace is read when the game has ended: its present lines
carry the monotonic clock, which sets each picture against the moments this script acted
(the start, each key sent), and its other lines show the game was where it was meant to be.
Given a second program (an earlier build), the same is measured for it in the same run, with
the default renderer, and the two are set side by side.
Usage: windowed.py BRAX3D OUTDIR [EARLIER_BRAX3D]
"""
import json
import os
import shutil
import subprocess
import sys
import time

import procstat
import report

IDLE_WINDOW = 10.0  # seconds of CPU accounting per idle state
STORY_CPU, PLAY_CPU, PLAY_WAKEUPS = 0.3, 0.5, 5  # targets: % of one core, wake-ups a second
STEPS = 12  # steps of the ball timed from key to picture
STEP_GAP = 0.8  # seconds between them
FRAME = 1 / 60  # the display frame the host paces presents by when the display names none


def start_xvfb():
    for display in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(300):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return xvfb, f":{display}"
            if xvfb.poll() is not None:
                break
            time.sleep(0.01)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("cannot start Xvfb")


def story_seconds(brax, out_dir):
    """When the story screen waits for its key, from a headless run: the opening's length."""
    trace = os.path.join(out_dir, "windowed-probe.jsonl")
    subprocess.run([brax, "--headless", "--until", "300", "--trace", trace], check=True,
                   stdout=subprocess.DEVNULL)
    with open(trace) as f:
        for row in f:
            e = json.loads(row)
            if e["ev"] == "text" and "Press any key to continue" in e["text"]:
                return e["t"]
    raise RuntimeError("the headless opening never reached the story screen")


def idle_cpu(pid, seconds):
    """(share of one core used over `seconds`, monotonic start, monotonic end, the main
    thread's wake-ups a second, every thread's wake-ups a second)."""
    start = time.monotonic()
    before = procstat.cpu_seconds(pid)
    main_before = procstat.voluntary_switches(pid)
    all_before = procstat.all_voluntary_switches(pid)
    time.sleep(seconds)
    end = time.monotonic()
    span = end - start
    return ((procstat.cpu_seconds(pid) - before) / span, start, end,
            (procstat.voluntary_switches(pid) - main_before) / span,
            (procstat.all_voluntary_switches(pid) - all_before) / span)


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                          text=True).stdout


def run_game(brax, out_dir, story, name, extra_args):
    """Plays the windowed game by the clock; returns what was measured and when keys went."""
    trace_path = os.path.join(out_dir, f"windowed-{name}.jsonl")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    for variable in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
        env.pop(variable, None)
    got = {}
    proc = None
    with open(os.path.join(out_dir, f"windowed-{name}.log"), "wb") as log:
        try:
            got["started"] = time.monotonic()
            proc = subprocess.Popen([brax, "--scale", "1", "--trace", trace_path, *extra_args], env=env,
                                    stdout=log, stderr=log)
            window = xdo(env, "search", "--sync", "--name", "^Brax Volto 3D$").split()[0]
            xdo(env, "windowfocus", "--sync", window)
            # The opening runs in real time as long as it ran headless; a margin for start-up.
            time.sleep(max(0.0, got["started"] + story + 2.0 - time.monotonic()))
            got["story"] = idle_cpu(proc.pid, IDLE_WINDOW)
            got["story_key"] = time.monotonic()
            xdo(env, "key", "space")
            time.sleep(3.0)  # the greeting's second, and the first pass under way
            got["play"] = idle_cpu(proc.pid, IDLE_WINDOW)
            got["steps"] = []
            for i in range(STEPS):
                before = time.monotonic()
                xdo(env, "key", "x" if i % 2 == 0 else "w")
                got["steps"].append((before, time.monotonic()))
                time.sleep(STEP_GAP)
            got["peak"] = procstat.peak_rss_mb(proc.pid)
            got["threads"] = procstat.thread_cpu_seconds(proc.pid)
            proc.terminate()  # a clean end: the trace is written out
            proc.wait(timeout=10)
        finally:
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait()
            xvfb.terminate()
            xvfb.wait()
    with open(trace_path) as f:
        got["trace"] = [json.loads(row) for row in f if row.strip()]
    return got


def to_clock(trace):
    """Turns trace seconds into monotonic seconds, by the clock of the present lines."""
    offsets = [e["clock"] - e["t"] for e in trace if e["ev"] == "present"]
    offset = sorted(offsets)[len(offsets) // 2]
    return lambda t: t + offset


def check_states(trace, got, clock):
    """Problems with where the game stood during the two CPU windows, as text lines."""
    problems = []
    story_shown = [clock(e["t"]) for e in trace
                   if e["ev"] == "text" and "Press any key to continue" in e["text"]]
    keys = [(clock(e["t"]), e["key"]) for e in trace if e["ev"] == "key"]
    passes = [(clock(e["t"]), e) for e in trace if e["ev"] == "pass"]
    if not story_shown or story_shown[0] > got["story"][1]:
        problems.append("the story screen was not up when its CPU window began")
    if any(got["story"][1] <= t <= got["play"][2] for t, _ in keys[1:]):
        problems.append("a key was read during a CPU window")
    if any(p["game_over"] == 1 for _, p in passes):
        problems.append("the ball was hit during the run, so some steps met the replay prompt")
    return problems


def latencies(trace, got, clock):
    """For each step: (xdotool started to the game reading the key, xdotool's own run time,
    key read to the first picture after)."""
    out = []
    read = [(i, e) for i, e in enumerate(trace) if e["ev"] == "key"][1:]  # after the story key
    for sent, (i, key) in zip(got["steps"], read):
        shown = next((e for e in trace[i + 1:] if e["ev"] == "present"), None)
        if shown:
            out.append((clock(key["t"]) - sent[0], sent[1] - sent[0], shown["t"] - key["t"]))
    return out


def pictures_in(trace, window):
    """Pictures presented a second during a CPU window: the enemy's turns and its weapons."""
    shown = [e for e in trace if e["ev"] == "present" and window[1] <= e["clock"] <= window[2]]
    return len(shown) / (window[2] - window[1])


def side_by_side(before, after):
    """The two builds' idle figures, measured in the same run, and their ratio."""
    report.line("Idle in the window, the earlier build beside this one (default renderer):")
    for name, state, index, scale, unit in (
            ("CPU on the story screen", "story", 0, 100, "%"),
            ("CPU in idle play", "play", 0, 100, "%"),
            ("wake-ups on the story screen, main thread", "story", 3, 1, "/s"),
            ("wake-ups in idle play, main thread", "play", 3, 1, "/s")):
        b, a = before[state][index] * scale, after[state][index] * scale
        ratio = f"{b / a:.1f}x less" if a > 0 else "none left"
        report.figure(f"{name}: before", b, unit)
        report.figure(f"{name}: after", a, unit, f"({ratio})")


def median(values):
    return sorted(values)[len(values) // 2]


def report_run(label, got):
    trace = got["trace"]
    clock = to_clock(trace)
    first = next(e for e in trace if e["ev"] == "present")
    report.line(f"Windowed game under Xvfb, SDL dummy audio, {label}:")
    report.target("start to first presented frame", (first["clock"] - got["started"]) * 1e3,
                  "ms", 150, note="(the blank screen the window opens with)")
    drawn = next((i for i, e in enumerate(trace) if e["ev"] != "present"), None)
    opening = next((e for e in trace[drawn:] if e["ev"] == "present"), None) if drawn else None
    if opening:
        report.figure("start to the opening's first picture presented",
                      (opening["clock"] - got["started"]) * 1e3, "ms")
    report.target("CPU while the story screen waits", got["story"][0] * 100, "%", STORY_CPU)
    report.target("CPU while an idle player waits in play", got["play"][0] * 100, "%", PLAY_CPU)
    report.figure("wake-ups a second on the story screen, main thread", got["story"][3], "/s",
                  f"(all threads {got['story'][4]:.0f})")
    report.target("wake-ups a second in idle play, main thread", got["play"][3], "/s",
                  PLAY_WAKEUPS, note=f"(all threads {got['play'][4]:.0f})")
    pictures = pictures_in(trace, got["play"])
    weapons = sum(1 for e in trace if e["ev"] == "weapon"
                  and got["play"][1] <= clock(e["t"]) <= got["play"][2])
    report.figure("pictures shown in idle play, a second", pictures, "/s",
                  f"(each waits once for the X server; {weapons} weapons in the window)")
    report.figure("wake-ups a second in idle play, less the pictures'", got["play"][3] - pictures,
                  "/s", "(the sleeps: the enemy's turns, the frames of its weapons)")
    report.target("peak resident memory (VmHWM)", got["peak"], "MiB", 40)
    report.figure("threads at the end", len(got["threads"]), "")
    lat = latencies(trace, got, clock)
    if lat:
        # A step's erase is drawn at the poll that reads the key, with no pacing before the
        # next wait presents it: all the pass may add is the wait for the next display frame.
        report.figure("xdotool start to the game reading the key, median",
                      median([a for a, _, _ in lat]) * 1e3, "ms", f"({len(lat)} steps)")
        report.figure("xdotool's own run, median", median([b for _, b, _ in lat]) * 1e3, "ms")
        report.figure("key read to its picture presented, median",
                      median([c for _, _, c in lat]) * 1e3, "ms")
        report.target("key read to its picture presented, worst",
                      max(c for _, _, c in lat) * 1e3, "ms", FRAME * 1e3,
                      note="(one display frame)")
    for problem in check_states(trace, got, clock):
        report.line(f"  NOTE: {problem}")
    if len(lat) < STEPS:
        report.line(f"  NOTE: only {len(lat)} of {STEPS} steps were seen in the trace")


# By default the host draws with SDL's own software renderer; with --vsync it takes the
# accelerated one, which under Xvfb is Mesa's OpenGL drawn on the CPU. Both are measured.
RENDERERS = [
    ("default", "SDL's software renderer (the default)", []),
    ("vsync", "--vsync: the accelerated renderer (Mesa's llvmpipe here)", ["--vsync"]),
]


def main():
    brax, out_dir = sys.argv[1], sys.argv[2]
    earlier = sys.argv[3] if len(sys.argv) > 3 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            report.line(f"Windowed game: skipped, {tool} is not installed")
            return
    story = story_seconds(brax, out_dir)
    before = None
    if earlier:
        before = run_game(earlier, out_dir, story, "earlier", [])
        report_run("the earlier build, SDL's software renderer", before)
    for name, label, extra_args in RENDERERS:
        got = run_game(brax, out_dir, story, name, extra_args)
        report_run(label, got)
        if before and name == "default":
            side_by_side(before, got)


if __name__ == "__main__":
    main()
