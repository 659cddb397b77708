#!/usr/bin/env bash
# The real window on an X server of its own, with a window manager: the window keeps the size
# the user gave it across the opening's switches to mode 13 and back, fullscreen fills the
# display at its own resolution, and leaving fullscreen gives back the size from before it.
source "$(dirname "$0")/lib.bash"
needs Xvfb xdotool evilwm

python3 - "$BIN" "$WORK" <<'PY' || fail "the window's size does not hold"
import contextlib, os, subprocess, sys, threading, time
import xwindow as xw

BIN, WORK = sys.argv[1], sys.argv[2]
DISPLAY_SIZE = xw.SCREEN
FAILS = []


def check(ok, what):
    if not ok:
        FAILS.append(what)
        print("FAIL: " + what, file=sys.stderr, flush=True)


@contextlib.contextmanager
def desktop():
    """Xvfb on a display number of its own, with evilwm, which handles fullscreen requests."""
    # The server's built-in font is all evilwm needs.
    with xw.own_display("-fp", "built-ins") as (display, _):
        wm = subprocess.Popen(["evilwm", "-fn", "fixed"], env=xw.window_env(display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            yield display
        finally:
            wm.terminate()
            wm.wait()


class Game:
    """brax3d on a desktop, its window and the size X gives that window."""

    def __init__(self, display, name, *args):
        self.display = display
        self.started = time.monotonic()
        self.trace = os.path.join(WORK, name + ".jsonl")
        self.proc = subprocess.Popen([BIN, "--scale", "1", "--trace", self.trace, *args],
                                     env=xw.window_env(display), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.window = xw.game_window(display, self.proc.pid)

    def size(self):
        return xw.window_size(self.display, self.window)

    def wait_for_size(self, size, limit=3.0):
        return xw.wait_for_size(self.display, self.window, size, limit)

    def key(self, name):
        xw.xdotool(self.display, "key", "--window", self.window, name)

    def sizes_until(self, deadline):
        """The window's size every 50 ms until `deadline` (monotonic), with the moments."""
        seen = []
        while time.monotonic() < deadline:
            seen.append((time.monotonic(), self.size()))
            time.sleep(0.05)
        return seen

    def end(self):
        self.proc.terminate()
        _, err = self.proc.communicate(timeout=10)
        check(self.proc.returncode == 0, f"status {self.proc.returncode}: {err}")
        events = xw.trace_of(self.trace)
        # The trace's presents carry the monotonic clock beside the run's own time.
        present = next(e for e in events if e["ev"] == "present")
        offset = present["clock"] - present["t"]
        return [(e["t"] + offset, e["mode"]) for e in events if e["ev"] == "mode"]


def switches_seen(switches, seen, what):
    """Both switches of the opening (to 13 and back to 12) fell among the sizes seen."""
    moments = [t for t, mode in switches[1:3]]
    check([mode for _, mode in switches[:3]] == [12, 13, 12], f"{what}: modes {switches}")
    for t in moments:
        check(any(s < t for s, _ in seen) and any(s > t for s, _ in seen),
              f"{what}: the switch at {t:.2f} came outside the {len(seen)} looks")


def resized_window():
    with desktop() as display:
        game = Game(display, "resized")
        check(game.window is not None, "resized: no window")
        check(game.wait_for_size((640, 480)), f"resized: starts at {game.size()}, want 640x480")
        xw.xdotool(display, "windowsize", game.window, 800, 600)
        check(game.wait_for_size((800, 600)), f"resized: {game.size()} after a resize to 800x600")
        # The opening switches to mode 13 at about 3 s and back to mode 12 at about 6.5 s.
        seen = game.sizes_until(game.started + 8.0)
        game.key("F11")
        check(game.wait_for_size(DISPLAY_SIZE), f"resized: fullscreen is {game.size()}")
        game.key("F11")
        check(game.wait_for_size((800, 600)), f"resized: {game.size()} after leaving fullscreen")
        switches = game.end()
        check({s for _, s in seen} == {(800, 600)},
              f"resized: sizes across the mode switches: {sorted({s for _, s in seen})}")
        switches_seen(switches, seen, "resized")


def fullscreen_start():
    with desktop() as display:
        game = Game(display, "fullscreen", "--fullscreen")
        check(game.window is not None, "fullscreen: no window")
        check(game.wait_for_size(DISPLAY_SIZE), f"fullscreen: starts at {game.size()}")
        seen = game.sizes_until(game.started + 4.5)  # past the switch to mode 13
        game.key("F11")
        check(game.wait_for_size((640, 480)),
              f"fullscreen: {game.size()} after leaving it, want the 640x480 of --scale 1")
        switches = game.end()
        check({s for _, s in seen} == {DISPLAY_SIZE},
              f"fullscreen: sizes across the switch to mode 13: {sorted({s for _, s in seen})}")
        t13 = switches[1][0] if len(switches) > 1 else None
        check(t13 is not None and any(s > t13 for s, _ in seen),
              f"fullscreen: no look after the switch to mode 13 ({switches})")


def guarded(run):
    try:
        run()
    except Exception as e:  # a run that breaks fails the test instead of passing silently
        check(False, f"{run.__name__}: {type(e).__name__}: {e}")


runs = [threading.Thread(target=guarded, args=(f,)) for f in (resized_window, fullscreen_start)]
for r in runs:
    r.start()
for r in runs:
    r.join()
sys.exit(1 if FAILS else 0)
PY

finish
