#!/usr/bin/env python3
"""Finds a key script that plays one game of brax3d to a wanted end, for the game_*.sh tests.

A scripted player drives the headless program one move at a time, as a player at the screen
would: it looks at where the enemy stood after its turn of the pass, picks the step a, d, w
or x that serves its goal, and presses it 0.55 s into the pass (after the enemy's turn,
weapons included, and before the idle player's extra turn). Every pass costs two runs of
the binary: one to see the enemy's move, one with the chosen step. Start times of day are
tried one after another until the game ends as wanted.

  tools/find_game.py BINARY GOAL [--start HH:MM:SS.CC] [--tries N]
  GOAL: win (catch the enemy), rocket, bomb (lose to that weapon first), timeout

Prints the start time and the key script on standard output.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

STORY_KEY_AT = 12.0   # the story screen is up by about 10.1 s after the start
GREETING = 1.0        # the greeting's pause before the first pass
KEY_DELAY = 0.55      # into the pass: after the enemy's turn, before an extra one
STEPS = {"a": (-10, 0), "d": (10, 0), "w": (0, -10), "x": (0, 10)}


def run(binary, start, keys, until, workdir):
    keyfile = os.path.join(workdir, "probe.keys")
    trace = os.path.join(workdir, "probe.jsonl")
    with open(keyfile, "w") as f:
        for t, k in keys:
            f.write(f"{t:.3f} {k}\n")
    subprocess.run([binary, "--headless", "--keys", keyfile, "--start-time", start,
                    "--until", f"{until:.3f}", "--trace", trace], check=True,
                   stdout=subprocess.DEVNULL)
    with open(trace) as f:
        return [json.loads(line) for line in f]


def clamp_ball(x, y):
    if y < 15: y = 15
    if x >= 549: x = 548
    if y >= 436: y = 435
    if x <= 14: x = 15
    return x, y


def in_zone(o, x, y):
    return x < o[0] + 10 and x > o[0] - 15 and y < o[1] + 20 and y > o[1] - 20


def score(goal, bx, by, ex, ey, obstacles):
    """Lower is better, for the ball at (bx, by) with the enemy's corner at (ex, ey)."""
    catch = math.hypot(bx - ex, by - ey)
    walls = 1000 * sum(in_zone(o, bx, by) for o in obstacles)
    if goal == "win":
        return (-1000 if int(catch) < 20 else catch) + walls
    near = 500 if catch < 25 else 0
    if goal == "rocket":
        return math.hypot(bx - (ex + 55), by - (ey + 7)) + near + walls
    if goal == "bomb":
        return math.hypot(bx - ex, by - (ey - 35)) + near + walls
    # timeout: keep well away from the enemy and from its rocket's row
    rocket_row = 300 if (abs(by - (ey + 7)) < 14 and bx > ex) else 0
    return -min(math.hypot(bx - ex - 8, by - ey - 11), 250) + rocket_row + walls


def passes(events):
    return [e for e in events if e["ev"] == "pass"]


def hits(events, after):
    return [e for e in events if e["ev"] == "weapon" and e["hit"] and e["t"] > after]


def play(binary, goal, start, workdir):
    """Plays one game from `start`; returns the keys of the game, or None on a wrong end."""
    keys = [(STORY_KEY_AT, "Space")]
    events = run(binary, start, keys, STORY_KEY_AT + 3, workdir)
    obstacles = next(e["list"] for e in events if e["ev"] == "obstacles")
    pass_start = next(e["t"] for e in events if e["ev"] == "obstacles") + GREETING
    bx, by = 15.0, 15.0
    n = 0
    while True:
        n += 1
        key_at = pass_start + KEY_DELAY
        probe = run(binary, start, keys + [(key_at, "a")], key_at + 8, workdir)
        got = passes(probe)
        if len(got) < n:
            return None
        if any(h["t"] <= got[n - 1]["t"] for h in hits(probe, pass_start)):
            # A weapon hit in this pass: the game is lost. Quit once the lines have shown.
            if goal not in ("rocket", "bomb"):
                return None
            quiet = run(binary, start, keys, pass_start + 8, workdir)
            first = hits(quiet, pass_start)[0]
            if first["kind"] != goal:
                return None
            keys.append((first["t"] + 0.05, "q"))
            return keys
        ex, ey = got[n - 1]["enemy_x"], got[n - 1]["enemy_y"]
        best = min(STEPS, key=lambda k: score(goal, *clamp_ball(bx + STEPS[k][0],
                                                               by + STEPS[k][1]),
                                              ex, ey, obstacles))
        keys.append((key_at, best))
        events = run(binary, start, keys, key_at + 8, workdir)
        p = passes(events)[n - 1]
        bx, by = p["ball_x"], p["ball_y"]
        pass_start = p["t"]
        if p["game_over"] == 1:
            texts = [e["text"] for e in events if e["ev"] == "text"]
            ended = {"win": "Vareza: Yeah!!! Vareza Rulez.",
                     "timeout": "You ran out of time and the space station blew up..."}
            if goal in ended and ended[goal] in texts and not hits(events, 0):
                return keys
            return None


def next_start(start):
    h, m, s = start.split(":")
    total = (int(h) * 3600 + int(m) * 60) * 100 + round(float(s) * 100) + 1
    return (f"{total // 360000:02d}:{total // 6000 % 60:02d}:"
            f"{total // 100 % 60:02d}.{total % 100:02d}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("goal", choices=["win", "rocket", "bomb", "timeout"])
    ap.add_argument("--start", default="12:00:00.00")
    ap.add_argument("--tries", type=int, default=200)
    args = ap.parse_args()
    start = args.start
    with tempfile.TemporaryDirectory() as workdir:
        for _ in range(args.tries):
            keys = play(os.path.realpath(args.binary), args.goal, start, workdir)
            if keys:
                print(f"# start time {start}")
                for t, k in keys:
                    print(f"{t:.3f} {k}")
                return 0
            print(f"{start}: no", file=sys.stderr)
            start = next_start(start)
    return 1


if __name__ == "__main__":
    sys.exit(main())
