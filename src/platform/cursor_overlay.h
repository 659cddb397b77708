// The text cursor as the display shows it over the presented picture: the cell it stands on,
// its shape, its colour and its blink. The window draws it; the picture itself never holds it.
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

}  // namespace brax
