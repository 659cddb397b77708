// The text cursor as the display shows it over the presented picture: the cell it stands on,
// its shape, its colour and its blink. The window draws it; the picture itself never holds it.
// And the picture a display shows with the cursor over it, and when the next one is due.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/image.h"
#include "services/screen.h"

namespace brax {

// One on and off of the blinking cursor, about two blinks a second: lit for the first half.
inline constexpr double kCursorBlinkSeconds = 0.5;

// A rectangle of the presented picture, in its pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The cursor as drawn: a rectangle of the presented picture, filled with one colour.
struct CursorMark {
    PixelRect rect;
    std::uint32_t argb = 0;  // 0xAARRGGBB, as the picture's pixels
    friend bool operator==(const CursorMark&, const CursorMark&) = default;
};

struct TextCell {
    int row = 1, col = 1;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The cell the next character typed at the screen's cursor goes to. From past the end of a
// row it goes to column 1 of the next row; where that line end scrolls instead (on the
// scrolling area's last row and on the bottom row) the cell is not on the screen yet, and the
// cursor stays on the row's last cell, as a terminal shows a wrap still to come.
TextCell cursor_cell(const Screen& screen);

// The cursor of the screen as the presented picture shows it, or none while it is hidden:
// the lowest eighth of the cell (two pixel rows of the 8 x 16 cell, one of the 8 x 8 one),
// or the lower half as a block, mapped onto the picture as the presenter maps the screen's
// pixels; in the text colour as the palette gives it now.
std::optional<CursorMark> cursor_mark(const Screen& screen);

// Whether a cursor that has stood still for `seconds` is lit, and when, counted the same
// way, it next goes on or off.
bool cursor_lit(double seconds);
double cursor_next_change(double seconds);

// Fills the mark's rectangle of a presented picture (clipped to it).
void draw_cursor(const CursorMark& mark, Image& image);

// The blink of the cursor on one display. A cursor that appears, moves, or changes its shape
// or colour starts lit, so the player sees at once where typing goes.
class CursorBlink {
  public:
    // The mark to draw at `now`: none while the cursor is hidden or in the dark half of its
    // blink. Notes any change of the cursor since the last look.
    std::optional<CursorMark> look(const Screen& screen, double now);
    // The moment after the last look at which the blink alone changes what is drawn;
    // infinity while the cursor is hidden.
    double next_change() const;

  private:
    std::optional<CursorMark> mark_;  // where the cursor stood at the last look, lit or not
    double since_ = 0.0;              // when it came there
    double last_ = 0.0;               // the last look
};

// The picture one display shows: the presented picture with the blinking cursor over it, at
// most once a display frame, and only when it would look different.
class DisplayedPicture {
  public:
    void set_frame_seconds(double seconds) { frame_seconds_ = seconds; }

    // The moment the next picture is due, seen at `now`: one display frame after the last
    // when the one shown is no longer the screen and its cursor as they are, or is `stale`
    // (the display must paint it again); the cursor's next blink when only that will change
    // it; infinity when nothing will.
    double next_present(const Screen& screen, double now, bool stale = false);
    // The picture to show at `now`, the cursor drawn over it; the next frame counts from
    // `now`.
    const Image& present(const Screen& screen, double now);
    // Whether the last picture shown was the screen as it is now, the cursor aside.
    bool shows(const Screen& screen) const { return shown_version_ == screen.version(); }

  private:
    Image image_;  // kept between frames
    CursorBlink blink_;
    std::optional<CursorMark> shown_cursor_;  // the cursor as drawn on the display
    std::uint64_t shown_version_ = ~std::uint64_t{0};
    double frame_seconds_ = 1.0 / 60.0;
    double last_present_ = -1.0;
};

}  // namespace brax
