#!/usr/bin/env bash
# The real window on an X server of its own, with a window manager: the window keeps the size
# the user gave it across the opening's switches to mode 13 and back, fullscreen fills the
# display at its own resolution, and leaving fullscreen gives back the size from before it.
source "$(dirname "$0")/lib.bash"

for tool in Xvfb xdotool evilwm; do
    command -v "$tool" >/dev/null || { fail "$tool is missing: run tools/install-deps.sh test"; finish; }
done

python3 - "$BIN" "$WORK" <<'PY' || fail "the window's size does not hold"
import json, os, subprocess, sys, threading, time

BIN, WORK = sys.argv[1], sys.argv[2]
DISPLAY_SIZE = (1280, 1024)
FAILS = []


def check(ok, what):
    if not ok:
        FAILS.append(what)
        print("FAIL: " + what, file=sys.stderr, flush=True)


class Desktop:
    """Xvfb on a display number of its own, with evilwm, which handles fullscreen requests."""

    def __enter__(self):
        r, w = os.pipe()
        # The server's built-in font is all evilwm needs.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % DISPLAY_SIZE,
             "-nolisten", "tcp", "-fp", "built-ins"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        # Under the sanitizers: the desktop's libraries (D-Bus, the X11 driver) keep memory
        # until the process ends; leaks of our own are the soak's to find.
        self.env["ASAN_OPTIONS"] = ":".join(
            filter(None, [self.env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.wm = subprocess.Popen(["evilwm", "-fn", "fixed"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True).stdout


class Game:
    """brax3d on a desktop, its window and the size X gives that window."""

    def __init__(self, desktop, name, *args):
        self.desktop = desktop
        self.started = time.monotonic()
        self.trace = os.path.join(WORK, name + ".jsonl")
        self.proc = subprocess.Popen([BIN, "--scale", "1", "--trace", self.trace, *args],
                                     env=desktop.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        self.window = None
        end = time.monotonic() + 10
        while self.window is None and time.monotonic() < end:
            ids = desktop.xdotool("search", "--pid", str(self.proc.pid)).split()
            self.window = ids[-1] if ids else None
            time.sleep(0.02)

    def size(self):
        for line in self.desktop.xdotool("getwindowgeometry", self.window).splitlines():
            if "Geometry:" in line:
                w, h = line.split()[-1].split("x")
                return int(w), int(h)
        return None

    def wait_for_size(self, size, limit=3.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if self.size() == size:
                return True
            time.sleep(0.02)
        return False

    def key(self, name):
        self.desktop.xdotool("key", "--window", self.window, name)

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
        events = [json.loads(line) for line in open(self.trace)]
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
    with Desktop() as desktop:
        game = Game(desktop, "resized")
        check(game.window is not None, "resized: no window")
        check(game.wait_for_size((640, 480)), f"resized: starts at {game.size()}, want 640x480")
        desktop.xdotool("windowsize", game.window, "800", "600")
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
    with Desktop() as desktop:
        game = Game(desktop, "fullscreen", "--fullscreen")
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
