// Lines, rectangles, circles and single pixels, clipped to the screen.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "services/pixel_coord.h"
#include "services/screen.h"

namespace brax {

void Screen::fill_rect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    if (x1 > x2 || y1 > y2) return;
    const std::size_t run = static_cast<std::size_t>(x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y) {
        std::memset(&pixels_[static_cast<std::size_t>(y) * width_ + x1], colour, run);
    }
    touch();
}

// Bresenham's line from the first point to the second. Step k along the longer axis moves
// the shorter one by round(k * minor / major), halves away from the start; only the steps
// whose pixel is on the screen are visited, so lines far off the screen cost nothing.
void Screen::draw_line(float x1f, float y1f, float x2f, float y2f, int colour) {
    const int x1 = to_pixel(x1f), y1 = to_pixel(y1f), x2 = to_pixel(x2f), y2 = to_pixel(y2f);
    if (x1 == x2 || y1 == y2) {  // the game's lines: plain spans
        fill_rect(x1, y1, x2, y2, ink(colour));
        return;
    }
    const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int a1 = x_major ? x1 : y1, a2 = x_major ? x2 : y2;  // along the longer axis
    const int b1 = x_major ? y1 : x1, b2 = x_major ? y2 : x2;
    const long long major = std::abs(a2 - a1), minor = std::abs(b2 - b1);
    const int sa = a2 > a1 ? 1 : -1, sb = b2 > b1 ? 1 : -1;
    const int extent = x_major ? width_ : height_;
    // The steps k whose coordinate a1 + sa * k lies from 0 to extent - 1.
    long long k_from = sa > 0 ? -a1 : a1 - (extent - 1);
    long long k_to = sa > 0 ? (extent - 1) - a1 : a1;
    k_from = std::max(k_from, 0LL);
    k_to = std::min(k_to, major);
    for (long long k = k_from; k <= k_to; ++k) {
        const int a = a1 + sa * static_cast<int>(k);
        const int b = b1 + sb * static_cast<int>((2 * k * minor + major) / (2 * major));
        if (x_major)
            set_pixel(a, b, colour);
        else
            set_pixel(b, a, colour);
    }
}

void Screen::draw_box(float x1f, float y1f, float x2f, float y2f, int colour) {
    const int x1 = to_pixel(x1f), y1 = to_pixel(y1f), x2 = to_pixel(x2f), y2 = to_pixel(y2f);
    const std::uint8_t c = ink(colour);
    fill_rect(x1, y1, x2, y1, c);
    fill_rect(x1, y2, x2, y2, c);
    fill_rect(x1, y1, x1, y2, c);
    fill_rect(x2, y1, x2, y2, c);
}

void Screen::fill_box(float x1, float y1, float x2, float y2, int colour) {
    fill_rect(to_pixel(x1), to_pixel(y1), to_pixel(x2), to_pixel(y2), ink(colour));
}

void Screen::plot(float x, float y) {
    plot(x, y, text_color_);
}

void Screen::plot(float x, float y, int colour) {
    set_pixel(to_pixel(x), to_pixel(y), colour);
}

// The midpoint circle. Mode 13's pixels are taller than wide, so its vertical distances are
// scaled by 213/256 to keep circles round on the monitor.
void Screen::draw_circle(float xf, float yf, float radius, int colour) {
    const int x = to_pixel(xf), y = to_pixel(yf);
    const int r = to_pixel(radius);
    const bool squash = mode_ == 13;
    auto s = [squash](int v) { return squash ? static_cast<int>((213LL * v + 128) / 256) : v; };
    int a = 0, b = r, d = 1 - r;
    for (;;) {
        const int sa = s(a), sb = s(b);
        set_pixel(x + b, y + sa, colour);
        set_pixel(x - b, y + sa, colour);
        set_pixel(x + b, y - sa, colour);
        set_pixel(x - b, y - sa, colour);
        set_pixel(x + a, y + sb, colour);
        set_pixel(x - a, y + sb, colour);
        set_pixel(x + a, y - sb, colour);
        set_pixel(x - a, y - sb, colour);
        if (a >= b) break;
        if (d >= 0) {
            d += 2 - 2 * b;
            --b;
        }
        d += 2 * a + 3;
        ++a;
    }
}

}  // namespace brax
