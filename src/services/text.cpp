// Text on the screen: the cursor, the fit rule, character cells drawn whole, line ends and
// scrolling.
#include <algorithm>
#include <cstring>

#include "services/font.h"
#include "services/number_format.h"
#include "services/screen.h"

namespace brax {

void Screen::set_cursor(int row, int col) {
    cursor_row_ = std::clamp(row, 1, rows_);
    cursor_col_ = std::clamp(col, 1, cols_);
}

void Screen::set_text_color(int colour) {
    text_color_ = colour;
}

void Screen::print_text(std::string_view text) {
    write_text(text);
}

void Screen::print_line(std::string_view text) {
    write_text(text);
    line_end();
}

void Screen::print_number(float value) {
    write_text(format_number(value));
    line_end();
}

std::string_view Screen::text_row(int row) const {
    if (row < 1 || row > rows_) return {};
    return {text_.data() + static_cast<std::size_t>(row - 1) * cols_,
            static_cast<std::size_t>(cols_)};
}

void Screen::write_text(std::string_view text) {
    // A text that does not fit in the rest of the row starts on the next one, unless it
    // already starts at the left edge (then it wraps character by character instead).
    const int left = cols_ - cursor_col_ + 1;
    if (cursor_col_ != 1 && static_cast<int>(text.size()) > left) line_end();
    observer_->on_text(cursor_row_, cursor_col_, text_color_, text);
    for (char c : text) {
        if (cursor_col_ > cols_) line_end();
        put_char(static_cast<unsigned char>(c));
        ++cursor_col_;
    }
}

// The whole cell is drawn: the glyph in the text colour on colour 0, so text erases what is
// under it.
void Screen::put_char(unsigned char c) {
    const std::uint8_t* glyph = cell_height_ == 8 ? font::glyphs8[c] : font::glyphs16[c];
    const std::uint8_t fg = ink(text_color_);
    const int x0 = (cursor_col_ - 1) * 8;
    const int y0 = (cursor_row_ - 1) * cell_height_;
    for (int r = 0; r < cell_height_; ++r) {
        std::uint8_t* out = &pixels_[static_cast<std::size_t>(y0 + r) * width_ + x0];
        for (int i = 0; i < 8; ++i) out[i] = (glyph[r] & (0x80 >> i)) ? fg : 0;
    }
    text_[static_cast<std::size_t>(cursor_row_ - 1) * cols_ + (cursor_col_ - 1)] =
        static_cast<char>(c);
    touch();
}

// On the scrolling area's last row and on the bottom row the area moves up instead.
void Screen::line_end() {
    cursor_col_ = 1;
    if (cursor_row_ >= scroll_rows_) {
        scroll_up();
        cursor_row_ = scroll_rows_;
    } else {
        ++cursor_row_;
    }
}

// Rows 1 to scroll_rows_ move up one cell, graphics included; the bottom row stays.
void Screen::scroll_up() {
    const std::size_t cell_bytes = static_cast<std::size_t>(cell_height_) * width_;
    const std::size_t kept = cell_bytes * (scroll_rows_ - 1);
    std::memmove(pixels_.data(), pixels_.data() + cell_bytes, kept);
    std::memset(pixels_.data() + kept, 0, cell_bytes);
    const std::size_t row_chars = static_cast<std::size_t>(cols_);
    std::memmove(text_.data(), text_.data() + row_chars, row_chars * (scroll_rows_ - 1));
    std::memset(text_.data() + row_chars * (scroll_rows_ - 1), ' ', row_chars);
    touch();
    observer_->on_scroll();
}

}  // namespace brax
