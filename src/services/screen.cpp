// STUB: replaced by the real screen.
#include "services/screen.h"
namespace brax {
Screen::Screen() : pixels_(640 * 400), text_(25 * 80, ' ') {}
void Screen::set_mode(int) {}
void Screen::clear_screen() {}
void Screen::set_cursor(int, int) {}
void Screen::set_text_color(int) {}
void Screen::print_text(std::string_view) {}
void Screen::print_line(std::string_view) {}
void Screen::print_number(float) {}
void Screen::line_end() {}
std::string_view Screen::text_row(int) const { return {}; }
void Screen::draw_line(float, float, float, float, int) {}
void Screen::draw_box(float, float, float, float, int) {}
void Screen::fill_box(float, float, float, float, int) {}
void Screen::draw_circle(float, float, float, int) {}
void Screen::flood_fill(float, float, int, std::optional<int>) {}
void Screen::plot(float, float) {}
void Screen::plot(float, float, int) {}
void Screen::capture_block(float, float, float, float, BlockBuffer&) const {}
void Screen::paste_block(float, float, const BlockBuffer&, Combine) {}
void Screen::set_palette_entry(int, std::int32_t) {}
}  // namespace brax
