// The screen's modes: the state each mode starts with, clearing, and the single-pixel primitive.
#include "services/screen.h"

#include <algorithm>

namespace brax {

namespace {

struct ModeShape {
    int width, height, rows, cols, cell_height;
};

// Mode 0 is the display's text mode at program start; the game only ever selects 12 and 13.
constexpr ModeShape shape_of(int mode) {
    switch (mode) {
        case 12:
            return {640, 480, 30, 80, 16};
        case 13:
            return {320, 200, 25, 40, 8};
        default:
            return {640, 400, 25, 80, 16};
    }
}

}  // namespace

Screen::Screen() : pixels_(640 * 400), palette_(default_palette_16()), text_(25 * 80, ' ') {}

void Screen::set_mode(int mode) {
    if (mode == mode_ || (mode != 12 && mode != 13)) return;
    const ModeShape shape = shape_of(mode);
    mode_ = mode;
    width_ = shape.width;
    height_ = shape.height;
    rows_ = shape.rows;
    cols_ = shape.cols;
    cell_height_ = shape.cell_height;
    scroll_rows_ = rows_ - 1;  // the bottom row never scrolls
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    palette_ = mode == 13 ? default_palette_256() : default_palette_16();
    text_.assign(static_cast<std::size_t>(rows_) * cols_, ' ');
    cursor_row_ = cursor_col_ = 1;
    text_color_ = 15;
    touch();
    observer_->on_mode(mode);
}

void Screen::clear_screen() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    std::fill(text_.begin(), text_.end(), ' ');
    cursor_row_ = cursor_col_ = 1;
    touch();
}

// Mode 12 keeps four bits a pixel, as its hardware planes do; mode 13 keeps a byte.
std::uint8_t Screen::ink(int colour) const {
    return static_cast<std::uint8_t>(colour & (mode_ == 13 ? 0xff : 0x0f));
}

void Screen::set_pixel(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = ink(colour);
    touch();
}

}  // namespace brax
