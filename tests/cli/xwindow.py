"""The real window under Xvfb, for the tests that drive it as a player or a desktop would: an
X server of its own, the game's environment there, xdotool, the game's window and its size,
Xlib for what xdotool cannot do, and the trace a run wrote."""
import contextlib
import ctypes
import functools
import json
import os
import signal
import subprocess
import time

SCREEN = (1280, 1024)


@contextlib.contextmanager
def own_display(*xvfb_args):
    """An Xvfb of its own, on a display number it picks: (":N", its process). Runs side by
    side never share focus, keyboard map or input, so no run's keys reach another. A server
    a test has stopped is woken to hear its end."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0",
                             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", *xvfb_args],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    try:
        yield ":" + number, xvfb
    finally:
        xvfb.send_signal(signal.SIGCONT)
        xvfb.terminate()
        xvfb.wait()


def window_env(display, audio="dummy", leak_checks=False):
    """The game's environment on `display`, SDL choosing its video driver and `audio` naming
    the sound's. Under the sanitizers, unless `leak_checks` keeps ASAN_OPTIONS as given: the
    desktop's libraries (D-Bus, the X11 driver) keep memory until the process ends; leaks of
    our own are the soak's to find."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=audio)
    env.pop("SDL_VIDEODRIVER", None)
    if not leak_checks:
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


@contextlib.contextmanager
def game_on(display, command, stderr=subprocess.PIPE):
    """The game run by `command` on `display`; killed on the way out if it is still running,
    so a failed check never leaves it behind."""
    game = subprocess.Popen(command, env=window_env(display), stderr=stderr)
    try:
        yield game
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def xdotool(display, *args):
    """What xdotool writes for `args` on `display`, stripped."""
    return subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout.strip()


def game_window(display, pid, timeout=30.0):
    """The window of process `pid`, the last made when there are several (SDL may make its
    window again when the renderer starts); None when none comes within `timeout` seconds
    (a build under the sanitizers on a busy machine can take ten seconds to open it)."""
    end = time.monotonic() + timeout
    while True:
        ids = xdotool(display, "search", "--pid", pid).split()
        if ids:
            return int(ids[-1])
        if time.monotonic() >= end:
            return None
        time.sleep(0.02)


def press(display, window, key):
    """A key by its X name, as the keyboard gives it: XTEST keys go to the focused window."""
    xdotool(display, "windowfocus", "--sync", window)
    xdotool(display, "key", key)


def window_size(display, window):
    """The size X gives `window`, (width, height); None when it cannot be had."""
    fields = dict(line.split("=", 1)
                  for line in xdotool(display, "getwindowgeometry", "--shell", window).split())
    if "WIDTH" not in fields or "HEIGHT" not in fields:
        return None
    return int(fields["WIDTH"]), int(fields["HEIGHT"])


def wait_for_size(display, window, size, limit):
    """Whether `window` comes to `size` within `limit` seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if window_size(display, window) == size:
            return True
        time.sleep(0.02)
    return False


# Xlib's own handler would end the test on an error such as a window gone, or resized under
# a read.
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda d, e: 0)


@functools.cache
def xlib():
    """libX11, its calls the tests share declared, with X errors ignored."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSetErrorHandler(_IGNORE_X_ERRORS)
    return x


def trace_of(path):
    """A trace's lines, one event each."""
    with open(path) as f:
        return [json.loads(line) for line in f]
