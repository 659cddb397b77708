// The flood fill: row spans grown up and down from the start point, on an explicit work list.
#include <cstring>

#include "services/pixel_coord.h"
#include "services/screen.h"

namespace brax {

// Fills with colour c every pixel 4-connected to (x, y) that is not of colour c already:
// filled pixels stop the fill by themselves. Each span taken off the work list is a range of
// a row next to a filled run; the runs found in it are filled whole and their rows above and
// below go on the list. Kept out of line: inlined into flood_fill, the walk runs a fifth
// slower (whole-screen benchmark, 230 us against 190 us).
[[gnu::noinline]] void Screen::fill_spans(int x, int y, std::uint8_t c) {
    const int w = width_, h = height_;
    std::uint8_t* px = pixels_.data();
    const auto inside = [px, c](std::size_t i) { return px[i] != c; };
    flood_spans_.clear();
    flood_spans_.push_back({y, x, x});
    while (!flood_spans_.empty()) {
        const Span span = flood_spans_.back();
        flood_spans_.pop_back();
        if (span.y < 0 || span.y >= h) continue;
        const std::size_t row = static_cast<std::size_t>(span.y) * w;
        for (int cx = span.xl; cx <= span.xr; ++cx) {
            if (!inside(row + cx)) continue;
            int l = cx, r = cx;
            while (l > 0 && inside(row + l - 1)) --l;
            while (r < w - 1 && inside(row + r + 1)) ++r;
            std::memset(px + row + l, c, static_cast<std::size_t>(r - l + 1));
            flood_spans_.push_back({span.y - 1, l, r});
            flood_spans_.push_back({span.y + 1, l, r});
            cx = r + 1;  // r + 1 is a border or the edge
        }
    }
}

void Screen::flood_fill(float xf, float yf, int colour) {
    const int x = to_pixel(xf), y = to_pixel(yf);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::uint8_t c = ink(colour);
    if (pixels_[static_cast<std::size_t>(y) * width_ + x] == c) return;
    touch();
    fill_spans(x, y, c);
}

}  // namespace brax
