// Blocks copied off the screen and drawn back over it.
#include <algorithm>

#include "services/pixel_coord.h"
#include "services/screen.h"

namespace brax {

// Pixels of the rectangle that lie off the screen are stored as colour 0.
void Screen::capture_block(float x1f, float y1f, float x2f, float y2f, BlockBuffer& block) const {
    int x1 = to_pixel(x1f), y1 = to_pixel(y1f), x2 = to_pixel(x2f), y2 = to_pixel(y2f);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A block larger than the screen would need an absurd buffer; its width and height are
    // held to the largest screen.
    x2 = std::min(x2, x1 + kMaxWidth - 1);
    y2 = std::min(y2, y1 + kMaxHeight - 1);
    block.width = x2 - x1 + 1;
    block.height = y2 - y1 + 1;
    block.pixels.assign(static_cast<std::size_t>(block.width) * block.height, 0);
    for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y) {
        for (int x = std::max(x1, 0); x <= std::min(x2, width_ - 1); ++x) {
            block.pixels[static_cast<std::size_t>(y - y1) * block.width + (x - x1)] =
                pixels_[static_cast<std::size_t>(y) * width_ + x];
        }
    }
}

// The part of the block that falls off the screen is left out. Overwrite is the one rule.
void Screen::paste_block(float xf, float yf, const BlockBuffer& block, Combine /*rule*/) {
    const int x0 = to_pixel(xf), y0 = to_pixel(yf);
    const int w = block.width, h = block.height;
    if (w <= 0 || h <= 0 || block.pixels.size() < static_cast<std::size_t>(w) * h) return;
    const int left = std::max(0, -x0), right = std::min(w, width_ - x0);
    const int top = std::max(0, -y0), bottom = std::min(h, height_ - y0);
    if (left >= right || top >= bottom) return;
    // Every bit the mode keeps: 15 or 255, for a block captured in the other mode.
    const std::uint8_t mask = ink(255);
    for (int by = top; by < bottom; ++by) {
        const std::uint8_t* from = &block.pixels[static_cast<std::size_t>(by) * w + left];
        std::uint8_t* to = &pixels_[static_cast<std::size_t>(y0 + by) * width_ + x0 + left];
        for (int i = 0; i < right - left; ++i) to[i] = static_cast<std::uint8_t>(from[i] & mask);
    }
    touch();
}

}  // namespace brax
