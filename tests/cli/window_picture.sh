#!/usr/bin/env bash
# The real window's pixels under Xvfb, read back from the X server: made 320 x 240, it shows
# the whole story screen scaled down, not a part of it; and a line typed to Brax shows the
# blinking cursor where the next character goes, moving with typing and Left, a half block
# after Insert, and gone once the line is taken.
source "$(dirname "$0")/lib.bash"
needs Xvfb xdotool

python3 - "$BIN" "$WORK" <<'PY' || fail "the window's picture"
import ctypes, os, sys, time
import xwindow as xw

BIN, WORK = sys.argv[1], sys.argv[2]
STORY_UP_AT = 10.5  # the story screen is up by about 10.1 s
WHITE = 0xFFFFFF
FAILS = []


def check(ok, what):
    if not ok:
        FAILS.append(what)
        print("FAIL: " + what, file=sys.stderr, flush=True)


class XImage(ctypes.Structure):  # the leading fields of Xlib's XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x11 = xw.xlib()
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
Z_PIXMAP, ALL_PLANES = 2, 0xFFFFFFFFFFFFFFFF


class Picture:
    """The window's pixels as the X server holds them, 0xRRGGBB."""

    def __init__(self, width, height, data, stride):
        self.width, self.height, self.data, self.stride = width, height, data, stride

    def at(self, x, y):
        i = y * self.stride + 4 * x
        return int.from_bytes(self.data[i:i + 4], "little") & 0xFFFFFF


def read_window(display, window, size):
    for _ in range(20):
        x11.XSync(display, 0)
        image = x11.XGetImage(display, window, 0, 0, size[0], size[1], ALL_PLANES, Z_PIXMAP)
        if image:
            im = image.contents
            assert im.bits_per_pixel == 32, im.bits_per_pixel
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            picture = Picture(im.width, im.height, data, im.bytes_per_line)
            x11.XDestroyImage(image)
            return picture
        time.sleep(0.05)
    raise RuntimeError("the window cannot be read")


def channels(p):
    return (p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF)


def scaled_down_mismatches(small, whole):
    """Pixels of the half-size picture that are not a blend of the whole one's pixels there."""
    bad = []
    for y in range(small.height):
        for x in range(small.width):
            near = [channels(whole.at(sx, sy))
                    for sy in range(max(0, 2 * y - 1), min(whole.height, 2 * y + 3))
                    for sx in range(max(0, 2 * x - 1), min(whole.width, 2 * x + 3))]
            got = channels(small.at(x, y))
            if any(not min(n[c] for n in near) - 2 <= got[c] <= max(n[c] for n in near) + 2
                   for c in range(3)):
                bad.append((x, y))
    return bad


def cursors(picture):
    """The lit cursors on the rows a line is typed on (28 and 29): (row, col, shape)."""
    found = []
    for row in (28, 29):
        for col in range(1, 81):
            x0, y0 = (col - 1) * 8, (row - 1) * 16
            lit = lambda rows: all(picture.at(x0 + i, y0 + r) == WHITE for r in rows
                                   for i in range(8))
            if lit(range(8, 16)):
                found.append((row, col, "half block"))
            elif lit((14, 15)):
                found.append((row, col, "underline"))
    return found


def resize(window, size):
    xw.xdotool(display_name, "windowsize", window, size[0], size[1])
    xw.wait_for_size(display_name, window, size, 5)
    now = xw.window_size(display_name, window)
    check(now == size, f"the window is {now}, not {size}")
    time.sleep(0.5)  # the game paints it again within a frame or two


def keys(window, *names):
    for name in names:
        xw.press(display_name, window, name)
        time.sleep(0.05)


def watch_cursor(window, what, want):
    """Once the cursor has been seen at `want` (the keys are read), a dozen looks over 0.8 s:
    the cursor is `want` whenever lit, and blinks; with `want` None, it is never lit."""
    end = time.monotonic() + 5
    while want and time.monotonic() < end:
        if cursors(read_window(display, window, (640, 480))) == [want]:
            break
        time.sleep(0.02)
    time.sleep(0.1)
    seen = []
    for _ in range(12):
        seen.append(cursors(read_window(display, window, (640, 480))))
        time.sleep(0.065)
    lit = [s for s in seen if s]
    print(f"{what}: lit in {len(lit)} of {len(seen)} looks: {sorted(set(map(tuple, lit)))}")
    if want is None:
        check(not lit, f"{what}: a cursor after the line was taken: {lit}")
        return
    check(all(s == [want] for s in lit), f"{what}: want {want}, seen {seen}")
    check(0 < len(lit) < len(seen), f"{what}: the cursor does not blink: {seen}")


trace = os.path.join(WORK, "trace.jsonl")
with xw.own_display() as (display_name, _), \
        xw.game_on(display_name, [BIN, "--scale", "1", "--trace", trace]) as game:
    display = x11.XOpenDisplay(display_name.encode())
    start = time.monotonic()
    window = xw.game_window(display_name, game.pid)
    assert window is not None, "the game opened no window"
    time.sleep(max(0.0, start + STORY_UP_AT - time.monotonic()))
    end = time.monotonic() + 20
    while True:
        whole = read_window(display, window, (640, 480))
        title = sum(whole.at(x, y) == 0xAA0000 for y in range(16) for x in range(640))
        ending = sum(whole.at(x, y) == WHITE for y in range(432, 448) for x in range(640))
        if (title > 100 and ending > 100) or time.monotonic() > end:
            break
        time.sleep(0.2)
    check(title > 100 and ending > 100, f"no story screen: {title} red pixels in row 1, "
          f"{ending} white in row 28")
    resize(window, (320, 240))
    small = read_window(display, window, (320, 240))
    bad = scaled_down_mismatches(small, whole)
    lit = sum(small.at(x, y) != 0 for y in range(240) for x in range(320))
    bottom = sum(small.at(x, y) != 0 for y in range(216, 224) for x in range(320))
    print(f"320x240: {len(bad)} pixels unlike the whole picture there; {lit} lit, "
          f"{bottom} of them in the last line of text")
    check(not bad, f"the 320x240 window is not the whole picture scaled down: {bad[:10]}")
    check(bottom > 50, "the story's last line is not in the 320x240 window")
    resize(window, (640, 480))

    keys(window, "space")  # the story ends; T cuts the greeting's pause short
    time.sleep(0.3)
    keys(window, "t")
    time.sleep(0.5)
    # "Vareza:? " from column 40: typing starts in column 49.
    keys(window, "a", "b", "c")
    watch_cursor(window, "abc typed", (28, 52, "underline"))
    keys(window, "Left", "Left")
    watch_cursor(window, "Left twice", (28, 50, "underline"))
    keys(window, "Insert")
    watch_cursor(window, "Insert", (28, 50, "half block"))
    keys(window, "X")
    watch_cursor(window, "X inserted", (28, 51, "half block"))
    keys(window, "Return")
    watch_cursor(window, "the line taken", None)
    for key in ("q", "n", "Return"):
        keys(window, key)
        time.sleep(1.0)
    status = game.wait(timeout=30)
check(status == 0, f"status {status}: {game.stderr.read()}")
texts = [e["text"] for e in xw.trace_of(trace) if e["ev"] == "text"]
check("aXbc" in texts, f"the line read was not aXbc: {texts[-12:]}")
sys.exit(1 if FAILS else 0)
PY
finish
