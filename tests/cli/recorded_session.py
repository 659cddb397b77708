"""A game session played on the real window under Xvfb by xdotool, as a player would play it,
for the recording tests: its plan of keys, worked out headless so that it holds every kind of
moment a recording must keep (walls, a talk edited with Left, Insert and Backspace, idle
stretches, a kill or a catch, a second game after "y", the closing notice), and the means to
play a plan on the window."""
import os
import subprocess
import time

import xwindow as xw

STORY_KEY_AT = 10.8  # the story screen is up by about 10.1 s
STEP_GAP = 0.3  # between steps of the ball: longer than a pass without weapons
IDLE_SECONDS = 7.0  # the idle stretch in which the enemy's weapons come
FIRST_START = (12, 0, 0, 0)

# Keys as xdotool names them, from the names of key scripts.
XDO_NAMES = {"Space": "space", "Enter": "Return", "Backspace": "BackSpace", "Left": "Left",
             "Insert": "Insert", "Escape": "Escape"}


def start_text(hundredths):
    h, m, s, c = FIRST_START
    c += hundredths
    s, c = s + c // 100, c % 100
    m, s = m + s // 60, s % 60
    return f"{h:02d}:{m:02d}:{s:02d}.{c:02d}"


def without_presents(events):
    return [e for e in events if e["ev"] != "present"]


def run_headless(binary, keys_path, trace_path, *extra):
    subprocess.run([binary, "--headless", "--keys", keys_path, "--trace", trace_path, *extra],
                   check=True, stdout=subprocess.DEVNULL)
    return xw.trace_of(trace_path)


def walk_to_wall(obstacles):
    """Steps from (15, 15) into the nearest block's zone, right then down, on the ball's
    10-pixel grid."""
    best = None
    for ox, oy in obstacles:
        for x in range(15, 546, 10):
            for y in range(15, 436, 10):
                if ox - 15 < x < ox + 10 and oy - 20 < y < oy + 20:
                    steps = (x - 15) // 10 + (y - 15) // 10
                    if best is None or steps < best[0]:
                        best = (steps, x, y)
    _, x, y = best
    return ["d"] * ((x - 15) // 10) + ["x"] * ((y - 15) // 10)


def opening_plan(walk):
    """The first game's keys up to its idle stretch, as (second, key-script name) from the
    program's start: the story screen's key, the walk into a wall, a talk edited on the way,
    and the idle stretch's end; then the time of the next key."""
    t = STORY_KEY_AT
    plan = [(t, "Space")]
    t += 1.5  # the greeting's second
    for key in walk:
        plan.append((t, key))
        t += STEP_GAP
    # "hi", back one, insert "o" ("hoi"), rub it out again ("hi").
    t += 0.5
    for key in ["t", "h", "i", "Left", "Insert", "o", "Backspace", "Enter"]:
        plan.append((t, key))
        t += 0.15
    return plan, t + IDLE_SECONDS


def ending_plan(t):
    """After the first game: "y", a second game quit at once, "n" and the closing notice."""
    plan = [(t, "y")]
    t += STORY_KEY_AT + 0.5
    plan += [(t, "Space"), (t + 2.0, "q"), (t + 4.0, "n"), (t + 5.5, "Enter")]
    return plan


def write_plan(path, start, plan):
    with open(path, "w") as f:
        f.write(f"start-time {start}\n")
        for t, key in plan:
            f.write(f"{t:.6f} {key}\n")


def chase_step(ball, enemy):
    """The step that brings the ball nearer the enemy's corner, along the longer way."""
    dx, dy = enemy[0] - ball[0], enemy[1] - ball[1]
    if abs(dx) >= abs(dy):
        return "d" if dx > 0 else "a"
    return "x" if dy > 0 else "w"


def the_game(events):
    """What a run did, without its times: every line but the pictures, stamps left out."""
    return [{k: v for k, v in e.items() if k != "t"} for e in without_presents(events)]


def ingredients(events):
    """What a session must hold, each with whether the trace shows it."""
    texts = [e["text"] for e in events if e["ev"] == "text"]
    first = [e for e in events if e["ev"] == "pass"]
    keys = [(e["t"], e["key"]) for e in events if e["ev"] == "key"]
    ended = next((e["t"] for e in events if e["ev"] == "text" and "play Brax Volto 3D again" in
                  e["text"]), None)
    killed = any(e["ev"] == "weapon" and e["hit"] and e["t"] < (ended or 0) for e in events)
    caught = "Vareza: Yeah!!! Vareza Rulez." in texts
    in_play = [t for t, _ in keys if first and first[0]["t"] <= t <= (ended or 0)]
    idle = max((b - a for a, b in zip(in_play, in_play[1:])), default=0)
    return {
        "a wall": "WALL!" in texts,
        "a talk edited to 'hi'": "Vareza: " in texts and "hi" in texts,
        "an idle stretch of 5 s": idle >= 5.0,
        "a kill or a catch in the first game": killed or caught,
        "a second game after y": sum(1 for e in events if e["ev"] == "obstacles") == 2,
        "the closing notice": any("Coming soon:" in t for t in texts),
        "the program's own end": events[-1]["ev"] == "end",
    }


class Prober:
    """Headless runs of plans, to see what they do."""

    def __init__(self, binary, work):
        self.binary = binary
        self.keys = os.path.join(work, "probe.keys")
        self.trace = os.path.join(work, "probe.jsonl")

    def run(self, start, plan, *extra):
        write_plan(self.keys, start, plan)
        return run_headless(self.binary, self.keys, self.trace, *extra)


def chase(prober, start, plan, t):
    """Steps toward the enemy from `t` on until its weapon or the ball ends the game: the
    plan with them, and the time after."""
    for _ in range(60):
        events = prober.run(start, plan, "--until", f"{t:.6f}")
        passes = [e for e in events if e["ev"] == "pass"]
        if passes and passes[-1]["game_over"] == 1:
            return plan, t
        last = passes[-1]
        plan = plan + [(t, chase_step((last["ball_x"], last["ball_y"]),
                                      (last["enemy_x"], last["enemy_y"])))]
        t += STEP_GAP
    return None, t


def robust(prober, start, plan, game):
    """The plan plays the same game when every key comes up to 15 ms late or early, as keys
    sent by xdotool to a window do."""
    import random
    rng = random.Random(start)
    for _ in range(4):
        shaken = [(t + rng.uniform(-0.015, 0.015), k) for t, k in plan]
        if the_game(prober.run(start, sorted(shaken))) != game:
            return False
    return True


def find_session(binary, work, tries=200):
    """A start time whose game, played by the plan, holds every ingredient, and holds them
    however the keys are shaken by a few milliseconds: (start, plan, ingredients)."""
    prober = Prober(binary, work)
    for hundredths in range(tries):
        start = start_text(hundredths)
        events = prober.run(start, [(STORY_KEY_AT, "Space")], "--until", "14")
        obstacles = next(e["list"] for e in events if e["ev"] == "obstacles")
        plan, t = opening_plan(walk_to_wall(obstacles))
        plan, t = chase(prober, start, plan, t)
        if plan is None:
            continue
        plan += ending_plan(t + 6.0)
        events = prober.run(start, plan)
        found = ingredients(events)
        if all(found.values()) and robust(prober, start, plan, the_game(events)):
            return start, plan, found
    raise RuntimeError("no start time gives a session with every ingredient")


def play_on_window(binary, args, keys=(), timeout=60):
    """Runs the windowed program with `args` and presses `keys` ((second, xdotool name)
    counted from its start) into its window; returns its exit status and stderr."""
    with xw.own_display() as (display, _), \
            xw.game_on(display, [binary, "--scale", "1", *args]) as game:
        start = time.monotonic()
        window = None
        for t, key in keys:
            time.sleep(max(0.0, start + t - time.monotonic()))
            if window is None:
                window = xw.game_window(display, game.pid)
                assert window is not None, "the game opened no window"
            xw.press(display, window, key)
        status = game.wait(timeout=timeout)
        return status, game.stderr.read().decode(errors="replace")


def xdo_key(name):
    return XDO_NAMES.get(name, name)
