// The text cursor over the presented picture: its cell, its rectangle and colour, its blink;
// the picture a display shows with it.
#include "platform/cursor_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/presenter.h"

namespace brax {
namespace {

constexpr double kHalfBlink = kCursorBlinkSeconds / 2;

// The first pixel of the presented picture that shows screen pixel `p` of `size` along an
// axis of `presented` pixels: the presenter shows screen pixel floor(i * size / presented)
// at picture pixel i.
int first_shown(int p, int size, int presented) {
    return (p * presented + size - 1) / size;
}

}  // namespace

TextCell cursor_cell(const Screen& screen) {
    const int row = screen.cursor_row(), col = screen.cursor_col();
    if (col <= screen.cols()) return {row, col};
    const int last_scrolling_row = screen.rows() - 1;  // the bottom row never scrolls
    if (row < last_scrolling_row) return {row + 1, 1};
    return {row, screen.cols()};
}

std::optional<CursorMark> cursor_mark(const Screen& screen) {
    if (screen.cursor_shape() == CursorShape::hidden) return std::nullopt;
    const TextCell cell = cursor_cell(screen);
    const int h = screen.cell_height();
    const int top = screen.cursor_shape() == CursorShape::half_block ? h / 2 : h - h / 8;
    const int x0 = (cell.col - 1) * 8, y0 = (cell.row - 1) * h;
    auto across = [&](int x) { return first_shown(x, screen.width(), kPresentedWidth); };
    auto down = [&](int y) { return first_shown(y, screen.height(), kPresentedHeight); };
    const PixelRect rect{across(x0), down(y0 + top), across(x0 + 8) - across(x0),
                         down(y0 + h) - down(y0 + top)};
    // The colour index as the mode stores it: four bits in mode 12, a byte in mode 13.
    const int index = screen.text_color() & (screen.mode() == 13 ? 0xff : 0x0f);
    return CursorMark{rect, rgb_to_argb(screen.palette()[index])};
}

bool cursor_lit(double seconds) {
    return static_cast<long long>(std::floor(seconds / kHalfBlink)) % 2 == 0;
}

double cursor_next_change(double seconds) {
    return (std::floor(seconds / kHalfBlink) + 1.0) * kHalfBlink;
}

void draw_cursor(const CursorMark& mark, Image& image) {
    const PixelRect& r = mark.rect;
    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.width, image.width);
    const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.height, image.height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        std::fill(row + x0, row + x1, mark.argb);
    }
}

std::optional<CursorMark> CursorBlink::look(const Screen& screen, double now) {
    std::optional<CursorMark> mark = cursor_mark(screen);
    if (mark != mark_) {
        mark_ = mark;
        since_ = now;
    }
    last_ = now;
    if (!mark_ || !cursor_lit(now - since_)) return std::nullopt;
    return mark_;
}

double CursorBlink::next_change() const {
    if (!mark_) return std::numeric_limits<double>::infinity();
    return since_ + cursor_next_change(last_ - since_);
}

double DisplayedPicture::next_present(const Screen& screen, double now, bool stale) {
    const double next_frame = last_present_ + frame_seconds_;
    // Looked at first whatever else changed, so a cursor that moves starts its blink now.
    const std::optional<CursorMark> cursor = blink_.look(screen, now);
    if (stale || screen.version() != shown_version_ || cursor != shown_cursor_) return next_frame;
    return std::max(next_frame, blink_.next_change());
}

const Image& DisplayedPicture::present(const Screen& screen, double now) {
    present_picture(screen, image_);
    shown_cursor_ = blink_.look(screen, now);
    if (shown_cursor_) draw_cursor(*shown_cursor_, image_);
    shown_version_ = screen.version();
    last_present_ = now;
    return image_;
}

}  // namespace brax
