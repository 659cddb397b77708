// The screen: modes 12 and 13 as indexed framebuffers with a palette, text over graphics, drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "services/observer.h"

namespace brax {

// One palette entry: red, green and blue levels from 0 to 63.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
using Palette = std::array<Rgb, 256>;

// A block copied off the screen by capture_block, drawn back by paste_block.
struct BlockBuffer {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row by row
};

// Combine rules of paste_block. The game pastes with overwrite alone: every pixel of the block,
// black ones included, replaces the screen's. The other rules serve no caller and are left out.
enum class Combine { overwrite = 3 };

// How the display shows the text cursor. It shows none while the game draws; read_line shows
// an underline of the cell where the next character goes, a lower half block while typing
// inserts. The cursor is no part of the picture: the presenter draws it over the picture,
// blinking, so it never changes a pixel or the version.
enum class CursorShape { hidden, underline, half_block };

class Screen {
  public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kMaxHeight = 480;

    // At program start the display is in its ordinary text mode (mode 0: 80 x 25 cells of
    // 8 x 16 pixels, the 16 default colours); the first set_mode leaves it.
    Screen();

    void set_observer(Observer* observer) { observer_ = observer ? observer : &null_observer(); }

    // Modes and text.
    void set_mode(int mode);
    void clear_screen();
    void set_cursor(int row, int col);
    void set_text_color(int colour);
    void print_text(std::string_view text);
    void print_line(std::string_view text);
    void print_number(float value);
    void line_end();  // the line end of print_line, also used by read_line
    void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }

    // Drawing. Real coordinates go to the nearest pixel, halves to the even neighbour.
    void draw_line(float x1, float y1, float x2, float y2, int colour);
    void draw_box(float x1, float y1, float x2, float y2, int colour);
    void fill_box(float x1, float y1, float x2, float y2, int colour);
    void draw_circle(float x, float y, float radius, int colour);
    // Fills the area around the point up to pixels of the fill colour; the game never gives
    // the fill a border of another colour.
    void flood_fill(float x, float y, int colour);
    void plot(float x, float y);  // in the text colour
    void plot(float x, float y, int colour);
    void capture_block(float x1, float y1, float x2, float y2, BlockBuffer& block) const;
    void paste_block(float x, float y, const BlockBuffer& block, Combine rule);
    void set_palette_entry(int index, std::int32_t value);

    // State, for the presenter and for tests.
    int mode() const { return mode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cell_height() const { return cell_height_; }
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    CursorShape cursor_shape() const { return cursor_shape_; }
    int text_color() const { return text_color_; }
    std::uint8_t pixel(int x, int y) const { return pixels_[y * width_ + x]; }
    std::span<const std::uint8_t> pixels() const { return {pixels_.data(), pixels_.size()}; }
    const Palette& palette() const { return palette_; }
    // The characters of the text grid as last written (spaces elsewhere), for tests and traces.
    std::string_view text_row(int row) const;
    // Grows by one on every change of pixels, palette or mode: the presenter's dirty flag.
    std::uint64_t version() const { return version_; }

  private:
    // A run of pixels xl..xr on row y still to be looked at by flood_fill.
    struct Span {
        int y, xl, xr;
    };

    void write_text(std::string_view text);
    void put_char(unsigned char c);
    void scroll_up();
    void set_pixel(int x, int y, int colour);
    void fill_rect(int x1, int y1, int x2, int y2, std::uint8_t colour);  // clipped, inclusive
    void fill_spans(int x, int y, std::uint8_t c);
    std::uint8_t ink(int colour) const;  // a colour index as the active mode stores it
    void touch() { ++version_; }

    int mode_ = 0;
    int width_ = 640, height_ = 400;
    int rows_ = 25, cols_ = 80, cell_height_ = 16;
    int scroll_rows_ = 24;  // the last row of the scrolling text area
    int cursor_row_ = 1, cursor_col_ = 1;
    int text_color_ = 15;
    CursorShape cursor_shape_ = CursorShape::hidden;
    std::vector<std::uint8_t> pixels_;
    Palette palette_{};
    std::vector<char> text_;         // rows_ x cols_ characters
    std::vector<Span> flood_spans_;  // flood_fill's work list, kept between calls
    std::uint64_t version_ = 0;
    Observer* observer_ = &null_observer();
};

// The 16 default colours and mode 13's default 256-colour palette.
const Palette& default_palette_16();
const Palette& default_palette_256();

}  // namespace brax
