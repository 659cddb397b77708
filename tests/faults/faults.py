#!/usr/bin/env python3
"""Faults a desktop or an operating system can throw at the game, tried on the real SDL window
under Xvfb: no display, no sound device, the display failing in every way it can, and the
window closed, SIGTERM and SIGINT in every phase of a run. Each must end the program cleanly
and at once.

Usage: tests/faults/faults.py PATH/TO/brax3d [PHASE...]
(brax_fault_phase, built beside brax3d, holds the kill's and the catch's pauses)
"""
import ctypes
import os
import resource
import select
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
import xwindow as xw

BIN = os.path.realpath(sys.argv[1])
PAUSE_BIN = os.path.join(os.path.dirname(BIN), "brax_fault_phase")
ONLY = set(sys.argv[2:])
# Seconds from the fault to the end of the process; the sanitizer build, two to three times
# slower, gets more (BRAX_FAULT_EXIT_LIMIT).
EXIT_LIMIT = float(os.environ.get("BRAX_FAULT_EXIT_LIMIT", "0.2"))
FAILS = []
# The runs read no settings file of the user's: a place where none exists.
os.environ["XDG_CONFIG_HOME"] = "/nonexistent/brax3d-faults"


def fail(what):
    FAILS.append(what)
    print("FAIL: " + what, file=sys.stderr, flush=True)


# --- the X server and the window ------------------------------------------------------------

SCREEN = xw.SCREEN


def window_env(display, audio="dummy"):
    """The game's environment on `display`; a sanitizer's leak checks stay as ASAN_OPTIONS
    gives them."""
    return xw.window_env(display, audio, leak_checks=True)


def window_of(pid, display):
    return xw.game_window(display, pid, timeout=5.0)


def press(window, display, key):
    """A key by its X name, or text to type when it starts with "type:"."""
    command = ["type", key[5:]] if key.startswith("type:") else ["key", key]
    xw.xdotool(display, command[0], "--window", window, command[1])


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(window, display):
    """What a window manager sends when the close button is clicked: WM_DELETE_WINDOW."""
    x = xw.xlib()
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    d = x.XOpenDisplay(display.encode())
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = window
    ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(d, window, 0, 0, ctypes.byref(ev))
    x.XFlush(d)
    x.XCloseDisplay(d)


# --- runs -------------------------------------------------------------------------------------

class Run:
    def __init__(self, env, command=None, args=(), preexec=None):
        self.dir = tempfile.mkdtemp(prefix="brax-fault-")
        self.err_path = os.path.join(self.dir, "stderr")
        self.trace = os.path.join(self.dir, "trace.jsonl")
        with open(self.err_path, "w") as err:
            self.proc = subprocess.Popen(command or [BIN, "--trace", self.trace, *args], env=env,
                                         stdout=subprocess.PIPE, stderr=err,
                                         start_new_session=True, preexec_fn=preexec)
        self.start = time.monotonic()

    def at(self, seconds):
        """Sleeps until `seconds` after the start."""
        time.sleep(max(0.0, self.start + seconds - time.monotonic()))

    def wait(self, limit):
        """Status and seconds until the end, or (None, limit) if it is still running. A pidfd
        turns readable the moment the process ends, so the time is exact to the scheduler."""
        t0 = time.monotonic()
        try:
            fd = os.pidfd_open(self.proc.pid)
        except ProcessLookupError:  # ended and reaped already: Popen.send_signal polls first
            return self.proc.wait(), 0.0
        try:
            ready, _, _ = select.select([fd], [], [], limit)
        finally:
            os.close(fd)
        if not ready:
            return None, limit
        took = time.monotonic() - t0
        return self.proc.wait(), took

    def stderr(self):
        with open(self.err_path) as f:
            return f.read()

    def leftovers(self):
        """Processes still in the run's process group (threads die with their process)."""
        try:
            os.killpg(self.proc.pid, 0)
            return True
        except ProcessLookupError:
            return False

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def files_left(self):
        """What the run left in its directory: a trace, or a partial file of one."""
        return sorted(set(os.listdir(self.dir)) - {"stderr"})

    def trace_lines(self):
        try:
            return xw.trace_of(self.trace)
        except FileNotFoundError:
            return []


def no_display():
    """No X server to be had: one clear line, status 1, within a second."""
    cases = {"DISPLAY unset": {"SDL_VIDEODRIVER": "x11"},
             "DISPLAY names no server": {"DISPLAY": ":65000", "SDL_VIDEODRIVER": "x11"},
             "automatic driver, no display": {}}
    for name, extra in cases.items():
        env = dict(os.environ, **extra)
        if "DISPLAY" not in extra:
            env.pop("DISPLAY", None)
        if not extra:
            env.pop("SDL_VIDEODRIVER", None)
        run = Run(env)
        status, _ = run.wait(1.0)
        took = time.monotonic() - run.start
        lines = run.stderr().splitlines()
        if status != 1:
            fail(f"no display ({name}): status {status}, want 1")
        if took >= 1.0:
            fail(f"no display ({name}): still running after a second")
        if len(lines) != 1 or "display" not in lines[0].lower() and "window" not in lines[0]:
            fail(f"no display ({name}): stderr {lines!r}, want one line about the display")
        run.kill()
        print(f"no display ({name}): status {status} in {took * 1000:.0f} ms: {lines[:1]}")
    return len(cases)


def no_sound():
    """No sound device: one warning, and the opening keeps its timing silent."""
    with xw.own_display() as (display, _):
        return no_sound_on(display)


def no_sound_on(display):
    run = Run(window_env(display, audio="nonexistent"))
    run.at(11.5)  # past the black wait for the note queue, on the story screen
    alive = run.proc.poll() is None
    run.proc.send_signal(signal.SIGTERM)
    status, took = run.wait(1.0)
    run.kill()
    lines = run.stderr().splitlines()
    if not alive:
        fail("no sound: the program ended by itself")
    if status != 0:
        fail(f"no sound: status {status} after SIGTERM")
    if len(lines) != 1 or "warning" not in lines[0]:
        fail(f"no sound: stderr {lines!r}, want one warning")
    modes = [e["t"] for e in run.trace_lines() if e["ev"] == "mode"]
    story = [e["t"] for e in run.trace_lines()
             if e["ev"] == "text" and "Vareza ->" in e.get("text", "")]
    # The console's three pauses, then the animations, then the wait for room in the queue.
    if len(modes) < 3 or not story:
        fail(f"no sound: the opening did not reach the story screen (modes at {modes})")
    else:
        console, black_wait = modes[1] - modes[0], story[0] - modes[2]
        if not 2.8 < console < 3.5:
            fail(f"no sound: the console took {console:.2f} s, want about 3")
        if not 3.0 < black_wait < 4.0:
            fail(f"no sound: the wait for the note queue took {black_wait:.2f} s, want about 3.5")
        print(f"no sound: {lines[0]!r}; console {console:.2f} s, queue wait {black_wait:.2f} s")
    return 1


# --- the display failing -----------------------------------------------------------------------

def destroy_window(window, display):
    """Another client destroys the program's window under it."""
    x = xw.xlib()
    d = x.XOpenDisplay(display.encode())
    x.XDestroyWindow(d, window)
    x.XSync(d, 0)
    x.XCloseDisplay(d)


def address_space(megabytes):
    limit = megabytes << 20
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


SANITIZED = b"libasan" in subprocess.run(["ldd", BIN], capture_output=True).stdout

# Each failure: extra environment, what is done to the server before the run starts, what the
# fault does once the window is up (None: nothing, the failure comes at the start), and the
# text of the one line wanted. Each must end in that line within 2 s with status 1, leaving
# no file at all.
DISPLAY_FAILURES = {
    "the X server killed": ({}, None, lambda window, display, xvfb: xvfb.kill(),
                            "lost the display"),
    "the connection killed (xdotool windowkill)": (
        {}, None, lambda window, display, xvfb: xw.xdotool(display, "windowkill", window),
        "lost the display"),
    "the window destroyed by another client": (
        {}, None, lambda window, display, xvfb: destroy_window(window, display),
        "the display refused the window's requests"),
    "an authority file without end (XAUTHORITY=/dev/zero)": (
        {"XAUTHORITY": "/dev/zero"}, None, None, "did not answer"),
    "an X server that never answers (stopped before the start)": (
        {}, lambda xvfb: xvfb.send_signal(signal.SIGSTOP), None, "did not answer"),
}


def display_failure(name):
    extra, before, fault, wanted = DISPLAY_FAILURES[name]
    with xw.own_display() as (display, xvfb):
        if before:
            before(xvfb)
        run = Run(dict(window_env(display), **extra))
        if fault:
            window = window_of(run.proc.pid, display)
            run.at(1.5)  # the opening's animations under way
            if window is None or run.proc.poll() is not None:
                run.kill()
                fail(f"{name}: no window, or the program had already ended "
                     f"(status {run.proc.returncode}, said {run.stderr().splitlines()!r})")
                return
            fault(window, display, xvfb)
        status, took = run.wait(2.0)
        run.kill()
    lines = run.stderr().splitlines()
    if status != 1:
        fail(f"{name}: status {status}, want 1 within 2 s")
    if len(lines) != 1 or not lines[0].startswith("brax3d: ") or wanted not in lines[0]:
        fail(f"{name}: said {lines!r}, want one line with {wanted!r}")
    if run.files_left():
        fail(f"{name}: left {run.files_left()}")
    print(f"{name}: status {status} in {took * 1000:.0f} ms: {lines[:1]}")


def stopped_server():
    """The X server stopped (SIGSTOP) under a running game: the program hangs in Xlib, where
    the first SIGTERM cannot end it; the second must, at once. The trace is then complete
    (the hang came after it was written) or gone, never a partial file."""
    name = "the X server stopped, then SIGTERM twice"
    with xw.own_display() as (display, xvfb):
        run = Run(window_env(display))
        window_of(run.proc.pid, display)
        run.at(1.5)
        xvfb.send_signal(signal.SIGSTOP)
        time.sleep(0.5)
        run.proc.send_signal(signal.SIGTERM)
        time.sleep(0.3)
        stuck = run.proc.poll() is None
        run.proc.send_signal(signal.SIGTERM)
        status, took = run.wait(2.0)
        run.kill()
    if not stuck:
        fail(f"{name}: the first SIGTERM ended it (status {run.proc.returncode}): nothing tried")
    elif status != -signal.SIGTERM:
        fail(f"{name}: status {status}, want death by SIGTERM")
    elif took > EXIT_LIMIT / 2:
        fail(f"{name}: ended {took * 1000:.0f} ms after the second, want {EXIT_LIMIT * 500:.0f}")
    left = run.files_left()
    complete = left == ["trace.jsonl"] and run.trace_lines()[-1]["ev"] == "end"
    if left and not complete:
        fail(f"{name}: left {left}")
    print(f"{name}: {'stuck after the first' if stuck else 'ended by the first'}; "
          f"status {status} {took * 1000:.0f} ms after the second")


def scale_too_large():
    """--scale 16 asks for 10240 x 7680: the window is lowered to the largest that fits,
    with one line saying so."""
    name = "--scale 16"
    with xw.own_display() as (display, _):
        run = Run(window_env(display), args=("--scale", "16"))
        window = window_of(run.proc.pid, display)
        run.at(1.0)
        size = (xw.window_size(display, window) if window else None) or (0, 0)
        run.proc.send_signal(signal.SIGTERM)
        status, _ = run.wait(2.0)
        run.kill()
    lines = run.stderr().splitlines()
    if not (0 < size[0] <= SCREEN[0] and 0 < size[1] <= SCREEN[1]):
        fail(f"{name}: a window of {size[0]} x {size[1]} on a {SCREEN[0]} x {SCREEN[1]} desktop")
    if status != 0:
        fail(f"{name}: status {status} after SIGTERM")
    if len(lines) != 1 or "does not fit the desktop" not in lines[0]:
        fail(f"{name}: said {lines!r}, want one line on the lowered scale")
    print(f"{name}: a window of {size[0]} x {size[1]}: {lines[:1]}")


def driver_out_of_memory():
    """The accelerated renderer under an address-space limit: the graphics driver fails (an
    X error) or crashes. Either way one line of the program's, and no partial file; a run
    that got its renderer ends by SIGTERM as always."""
    for megabytes in (150, 300):
        name = f"--vsync in {megabytes} MB of address space"
        with xw.own_display() as (display, _):
            run = Run(window_env(display), args=("--vsync",), preexec=address_space(megabytes))
            status, _ = run.wait(3.0)
            if status is None:
                run.proc.send_signal(signal.SIGTERM)
                status, _ = run.wait(2.0)
                ok = status == 0
            else:
                lines = run.stderr().splitlines()
                ok = status != 0 and len(lines) == 1 and lines[0].startswith("brax3d: ")
            run.kill()
        if not ok:
            fail(f"{name}: status {status}, said {run.stderr().splitlines()!r}")
        if status != 0 and run.files_left():
            fail(f"{name}: left {run.files_left()}")
        print(f"{name}: status {status}: {run.stderr().splitlines()[:1]}")


def display_faults():
    cases = [lambda n=n: display_failure(n) for n in DISPLAY_FAILURES]
    cases += [stopped_server, scale_too_large]
    if not SANITIZED:  # the sanitizers reserve more address space than any limit leaves
        cases.append(driver_out_of_memory)
    with ThreadPoolExecutor(max_workers=len(cases)) as pool:
        list(pool.map(lambda case: case(), cases))
    return len(DISPLAY_FAILURES) + 2 + (0 if SANITIZED else 2)


# Each phase: keys to reach it (seconds after the start, key), the moment of the fault, and
# a test on the run's trace that it stood in that phase when the fault came.
# The opening: three console pauses to about 3 s, the animations to 6.6 s, the black wait
# for the note queue to 10.1 s, then the story screen until a key.
STORY_KEY = (10.8, "space")


def modes(events):
    return [e["mode"] for e in events if e["ev"] == "mode"]


def texts(events):
    return [e["text"] for e in events if e["ev"] == "text"]


def has_text(events, part):
    return any(part in t for t in texts(events))


def keys_read(events):
    return [e["key"] for e in events if e["ev"] == "key"]


def last_text(events):
    shown = [t for t in texts(events) if t.strip()]
    return shown[-1] if shown else ""


PHASES = {
    "console pause": ([], 0.6, lambda ev: modes(ev) == [12]),
    "animation": ([], 4.5, lambda ev: modes(ev) == [12, 13]),
    "note queue wait": ([], 8.4,
                        lambda ev: modes(ev) == [12, 13, 12] and not has_text(ev, "Vareza ->")),
    "story screen": ([], 10.6, lambda ev: has_text(ev, "Vareza ->") and not keys_read(ev)),
    "play": ([STORY_KEY], 12.6,
             lambda ev: keys_read(ev) == ["Space"] and has_text(ev, "Q - Quit")
             and not has_text(ev, "again?")),
    # An emoji typed into the line comes as a character the font lacks (code 0x1A, the key
    # Ctrl+Z), refused with a beep.
    "typed line": ([STORY_KEY, (12.4, "t"), (12.6, "h"), (12.7, "i"), (12.8, "type:\U0001F600")],
                   13.4,
                   lambda ev: keys_read(ev)[-4:] == ["t", "h", "i", "Ctrl+Z"]
                   and any(e["ev"] == "tone" and e["freq"] == 800 for e in ev)
                   and has_text(ev, "Vareza:? ") and not has_text(ev, "Vareza: hi")),
    # The quit key's pass may still hold a wall's pause or two before the prompt.
    "replay prompt": ([STORY_KEY, (12.4, "q")], 14.6,
                      lambda ev: last_text(ev) == "Do you want to play Brax Volto 3D again?"),
    "closing notice": ([STORY_KEY, (12.4, "q"), (13.2, "n")], 14.8,
                       lambda ev: has_text(ev, "Coming soon:") and keys_read(ev)[-1] == "n"),
}
FAULTS = ("SIGTERM", "SIGINT", "window closed")


def send_fault(run, window, display, fault):
    if fault == "window closed":
        close_window(window, display)
    else:
        run.proc.send_signal(signal.SIGTERM if fault == "SIGTERM" else signal.SIGINT)


def check_end(run, name, status, took):
    err = run.stderr().strip()
    if status != 0:
        fail(f"{name}: status {status}, want 0")
    elif took > EXIT_LIMIT:
        fail(f"{name}: ended after {took * 1000:.0f} ms, want within {EXIT_LIMIT * 1000:.0f}")
    if run.leftovers():
        fail(f"{name}: a process of the run is still there")
    if err:
        fail(f"{name}: said {err!r}")


RETRIES = []


def fault_in_phase(phase, fault):
    name = f"{fault} in the {phase}"
    with xw.own_display() as (display, _):
        if phase in PAUSES:
            return fault_in_pause(display, phase, fault, name)
        # The game's chance (a wall hit, a weapon in the quit pass) can delay a phase past
        # its moment; a run that missed its phase is tried once more before it fails.
        took = fault_in_timed_phase(display, phase, fault, name, last_try=False)
    if took == "missed":
        RETRIES.append(name)
        with xw.own_display() as (display, _):
            took = fault_in_timed_phase(display, phase, fault, name, last_try=True)
    return took


def fault_in_timed_phase(display, phase, fault, name, last_try):
    keys, moment, stood_in_phase = PHASES[phase]
    run = Run(window_env(display))
    # The window is looked up afresh for every key: SDL may make its window again when the
    # renderer starts, and the first one found can be gone.
    for at, key in keys:
        run.at(at)
        press(window_of(run.proc.pid, display), display, key)
    run.at(moment)
    window = window_of(run.proc.pid, display)
    if window is None or run.proc.poll() is not None:
        run.kill()
        fail(f"{name}: no window, or the program had already ended ({run.proc.returncode})")
        return None
    send_fault(run, window, display, fault)
    status, took = run.wait(2.0)
    run.kill()
    if status == 0 and not stood_in_phase(run.trace_lines()):
        if not last_try:
            events = run.trace_lines()
            story = [e["t"] for e in events if e["ev"] == "text" and "Vareza ->" in e["text"]]
            print(f"{name}: missed the phase: keys {keys_read(events)}, modes {modes(events)}, "
                  f"story at {story[:1]}, end at {events[-1]['t'] if events else None}",
                  file=sys.stderr)
            return "missed"
        fail(f"{name}: the run was not in that phase (see {run.trace})")
    check_end(run, name, status, took)
    return took


# Pauses that random play reaches only by luck, run on their own by brax_fault_phase. Each
# begins with a one-second pause; the fault comes half-way through it.
PAUSES = {"kill's pause": "kill", "catch's pause": "catch"}


def fault_in_pause(display, phase, fault, name):
    run = Run(window_env(display), [PAUSE_BIN, PAUSES[phase]])
    if run.proc.stdout.readline().strip() != b"ready":
        run.kill()
        fail(f"{name}: the pause never began ({run.stderr().strip()})")
        return None
    ready = time.monotonic()
    window = window_of(run.proc.pid, display)
    time.sleep(max(0.0, ready + 0.5 - time.monotonic()))
    if window is None or run.proc.poll() is not None:
        run.kill()
        fail(f"{name}: no window, or the pause was over")
        return None
    send_fault(run, window, display, fault)
    status, took = run.wait(2.0)
    run.kill()
    check_end(run, name, status, took)
    return took


def main():
    for tool in ("Xvfb", "xdotool"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            print(f"{tool} is missing: install xvfb and xdotool", file=sys.stderr)
            return 1
    tried = no_display() + no_sound() + display_faults()
    phases = [p for p in [*PHASES, *PAUSES] if not ONLY or p in ONLY]
    jobs = [(p, f) for f in FAULTS for p in phases]
    # The runs mostly sleep; side by side they take the time of one.
    with ThreadPoolExecutor(max_workers=len(phases)) as pool:
        results = list(pool.map(lambda j: fault_in_phase(*j), jobs))
    for (phase, fault), took in zip(jobs, results):
        shown = "-" if took is None else f"{took * 1000:.0f} ms"
        print(f"{fault:>14} in the {phase:<16} ended in {shown}")
    tried += len(jobs)
    worst = max((t for t in results if t is not None), default=0)
    print(f"faults: {tried} tried, {len(FAILS)} failed; slowest end {worst * 1000:.0f} ms")
    if RETRIES:
        print(f"tried again after missing the phase: {', '.join(RETRIES)}")
    return 1 if FAILS else 0


if __name__ == "__main__":
    sys.exit(main())
