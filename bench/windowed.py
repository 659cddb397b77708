"""The real windowed game under Xvfb: idle CPU, peak memory, start-up time and key latency.

Starts Xvfb, runs the game in it with the SDL dummy audio driver and a trace, and reads
the process's own accounting from /proc. Keys go in through xdotool. Present lines of the
trace carry the monotonic clock, which lines them up with the moments this script acts.
Usage: windowed.py BRAX3D OUTDIR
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
STEPS = 12  # steps of the ball timed from key to picture
FRAME = 1 / 60  # the display frame the host paces presents by when the display names none
POLL_PERIOD = 0.005  # the game's pace of one keyboard poll of an idle player


def start_xvfb():
    for display in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return xvfb, f":{display}"
            if xvfb.poll() is not None:
                break
            time.sleep(0.01)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("cannot start Xvfb")


class Trace:
    """Follows the game's trace file as it is written."""

    def __init__(self, path):
        self.path = path
        self.events = []
        self._done = 0

    def poll(self):
        try:
            with open(self.path) as f:
                f.seek(self._done)
                text = f.read()
        except FileNotFoundError:
            return
        end = text.rfind("\n") + 1
        for row in text[:end].splitlines():
            if row.strip():
                self.events.append(json.loads(row))
        self._done += len(text[:end].encode())

    def wait_for(self, test, timeout, proc, after=-1):
        """The first event past index `after` that passes `test`, as (index, event)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            for i in range(after + 1, len(self.events)):
                if test(self.events[i]):
                    return i, self.events[i]
            if proc.poll() is not None:
                raise RuntimeError(f"the game ended early (status {proc.returncode})")
            time.sleep(0.02)
        raise RuntimeError("timed out waiting on the trace")


def idle_cpu(pid, seconds):
    """Share of one core the process uses over `seconds` of doing nothing for it."""
    before = procstat.cpu_seconds(pid)
    time.sleep(seconds)
    return (procstat.cpu_seconds(pid) - before) / seconds


def measure(brax, out_dir):
    trace_path = os.path.join(out_dir, "windowed.jsonl")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    log = open(os.path.join(out_dir, "windowed.log"), "wb")
    try:
        started = time.monotonic()
        proc = subprocess.Popen([brax, "--scale", "1", "--trace", trace_path], env=env,
                                stdout=log, stderr=log)
        trace = Trace(trace_path)
        _, first = trace.wait_for(lambda e: e["ev"] == "present", 20, proc)
        start_up = first["clock"] - started

        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^brax3d$"], env=env,
                                check=True, capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)

        trace.wait_for(lambda e: e["ev"] == "text" and "Press any key to continue" in e["text"],
                       120, proc)
        time.sleep(1.0)  # let the tunes' start-up settle
        story_cpu = idle_cpu(proc.pid, IDLE_WINDOW)

        subprocess.run(["xdotool", "key", "space"], env=env, check=True)
        trace.wait_for(lambda e: e["ev"] == "pass", 30, proc)  # the first pass has begun
        play_cpu = idle_cpu(proc.pid, IDLE_WINDOW)

        latencies = step_latencies(env, trace, proc)
        peak = procstat.peak_rss_mb(proc.pid)
        proc.terminate()
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
        log.close()
    return start_up, story_cpu, play_cpu, peak, latencies


def step_latencies(env, trace, proc):
    """For each step: (key sent to its present, key taken by the game to its present), seconds."""
    out = []
    for i in range(STEPS):
        trace.poll()
        seen = len(trace.events) - 1
        sent = time.monotonic()
        subprocess.run(["xdotool", "key", "x" if i % 2 == 0 else "w"], env=env, check=True)
        at, taken = trace.wait_for(lambda e: e["ev"] == "key", 10, proc, seen)
        _, shown = trace.wait_for(lambda e: e["ev"] == "present", 10, proc, at)
        out.append((shown["clock"] - sent, shown["t"] - taken["t"]))
        time.sleep(0.8)
    return out


def main():
    brax, out_dir = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            report.line(f"Windowed game: skipped, {tool} is not installed")
            return
    start_up, story_cpu, play_cpu, peak, latencies = measure(brax, out_dir)
    report.line("Windowed game under Xvfb (SDL dummy audio), from /proc and the trace:")
    report.target("start to first presented frame", start_up * 1e3, "ms", 150)
    report.target("CPU while the story screen waits", story_cpu * 100, "%", 2)
    report.target("CPU while an idle player waits in play", play_cpu * 100, "%", 2)
    report.target("peak resident memory (VmHWM)", peak, "MiB", 40)
    full = sorted(a for a, _ in latencies)
    game = sorted(b for _, b in latencies)
    report.figure("key taken to its picture presented, median", game[len(game) // 2] * 1e3, "ms")
    report.figure("key sent to its picture presented, median", full[len(full) // 2] * 1e3, "ms")
    report.target("key sent to its picture presented, worst", full[-1] * 1e3, "ms",
                  (POLL_PERIOD + FRAME) * 1e3, note="(one poll + one frame)")


if __name__ == "__main__":
    main()
