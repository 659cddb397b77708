// The text cursor over the presented picture: the cell it stands on, its rectangle in both
// cell sizes and both shapes, its colour, its blink by time, and that only the presented
// picture ever holds it; and read_line showing it only while a line is typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_overlay.h"
#include "platform/headless_host.h"
#include "platform/presenter.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/read_line.h"

namespace {

using brax::CursorShape;
using brax::PixelRect;
using brax::TextCell;

// A screen in `mode` with its cursor at (row, col); a column one past the last is reached
// as text reaches it, by writing the row's last cell.
brax::Screen screen_at(int mode, int row, int col) {
    brax::Screen screen;
    if (mode != 0) screen.set_mode(mode);
    if (col > screen.cols()) {
        screen.set_cursor(row, screen.cols());
        screen.print_text("x");
    } else {
        screen.set_cursor(row, col);
    }
    return screen;
}

TEST(CursorCell, IsWhereTheNextCharacterGoes) {
    struct Case {
        const char* what;
        int mode, row, col;
        TextCell cell;
    };
    const Case cases[] = {
        {"typing at row 28", 12, 28, 49, {28, 49}},
        {"past the end of row 28: column 1 of row 29", 12, 28, 81, {29, 1}},
        {"past the end of the last scrolling row: its last cell", 12, 29, 81, {29, 80}},
        {"past the end of the bottom row: its last cell", 12, 30, 81, {30, 80}},
        {"the first cell", 12, 1, 1, {1, 1}},
        {"mode 13, past the end of row 5", 13, 5, 41, {6, 1}},
        {"mode 13, past the end of its last scrolling row", 13, 24, 41, {24, 40}},
        {"the text mode of the start", 0, 24, 81, {24, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brax::Screen screen = screen_at(c.mode, c.row, c.col);
        ASSERT_EQ(screen.cursor_row(), c.row);
        ASSERT_EQ(screen.cursor_col(), c.col);
        EXPECT_EQ(brax::cursor_cell(screen), c.cell);
    }
}

TEST(CursorMark, RectangleOfTheCellInEitherShape) {
    struct Case {
        const char* what;
        int mode, row, col;
        CursorShape shape;
        PixelRect rect;
    };
    const Case cases[] = {
        // 8 x 16 cells, one to one: the underline is the cell's two lowest rows.
        {"mode 12 underline", 12, 28, 49, CursorShape::underline, {384, 446, 8, 2}},
        {"mode 12 half block", 12, 28, 49, CursorShape::half_block, {384, 440, 8, 8}},
        {"mode 12, last cell", 12, 30, 80, CursorShape::underline, {632, 478, 8, 2}},
        {"mode 12, wrap to come", 12, 28, 81, CursorShape::underline, {0, 462, 8, 2}},
        // 8 x 8 cells, shown two across and 2.4 down: one screen row is two or three rows of
        // the picture.
        {"mode 13 underline", 13, 1, 1, CursorShape::underline, {0, 17, 16, 3}},
        {"mode 13 half block", 13, 1, 1, CursorShape::half_block, {0, 10, 16, 10}},
        {"mode 13, last cell", 13, 25, 40, CursorShape::underline, {624, 478, 16, 2}},
        // The start's text mode: 8 x 16 cells shown 1.2 down.
        {"text mode underline", 0, 1, 1, CursorShape::underline, {0, 17, 8, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brax::Screen screen = screen_at(c.mode, c.row, c.col);
        screen.set_cursor_shape(c.shape);
        std::optional<brax::CursorMark> mark = brax::cursor_mark(screen);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->rect, c.rect);
    }
}

// The rectangle covers exactly the picture's pixels that show the cursor's rows of the cell:
// filled on the screen, the presenter puts them there, in every cell of every mode.
TEST(CursorMark, CoversWhatThePresenterShowsOfTheCell) {
    for (int mode : {0, 12, 13}) {
        for (CursorShape shape : {CursorShape::underline, CursorShape::half_block}) {
            brax::Screen screen;
            if (mode != 0) screen.set_mode(mode);
            const int h = screen.cell_height();
            const int top = shape == CursorShape::half_block ? h / 2 : h - h / 8;
            // Every row and every column, each in some cell.
            std::vector<TextCell> cells;
            for (int row = 1; row <= screen.rows(); ++row)
                cells.push_back({row, 1 + row * 7 % screen.cols()});
            for (int col = 1; col <= screen.cols(); ++col)
                cells.push_back({1 + col * 3 % screen.rows(), col});
            for (const auto [row, col] : cells) {
                {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << mode << " cell " << row << "," << col
                                 << " half block " << (shape == CursorShape::half_block));
                    screen.clear_screen();
                    const float x = static_cast<float>((col - 1) * 8);
                    const float y = static_cast<float>((row - 1) * h);
                    screen.fill_box(x, y + static_cast<float>(top), x + 7,
                                    y + static_cast<float>(h - 1), 9);
                    screen.set_cursor(row, col);
                    screen.set_cursor_shape(shape);
                    brax::Image image;
                    brax::present_picture(screen, image);
                    const std::uint32_t lit = brax::rgb_to_argb(screen.palette()[9]);
                    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
                    for (int py = 0; py < image.height; ++py) {
                        for (int px = 0; px < image.width; ++px) {
                            if (image.pixels[static_cast<std::size_t>(py) * image.width + px] !=
                                lit)
                                continue;
                            x0 = std::min(x0, px), y0 = std::min(y0, py);
                            x1 = std::max(x1, px), y1 = std::max(y1, py);
                        }
                    }
                    const PixelRect shown{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
                    ASSERT_EQ(brax::cursor_mark(screen)->rect, shown);
                }
            }
        }
    }
}

TEST(CursorMark, TextColourOfTheMomentAndNoneWhenHidden) {
    brax::Screen screen = screen_at(12, 28, 49);
    EXPECT_FALSE(brax::cursor_mark(screen)) << "hidden until read_line shows it";
    screen.set_cursor_shape(CursorShape::underline);
    EXPECT_EQ(brax::cursor_mark(screen)->argb, 0xffffffffu);  // white, the text colour 15
    screen.set_text_color(14);
    EXPECT_EQ(brax::cursor_mark(screen)->argb, 0xffffff55u);  // yellow
    screen.set_palette_entry(14, 42);                         // red 42: 170
    EXPECT_EQ(brax::cursor_mark(screen)->argb, 0xffaa0000u);
    screen.set_cursor_shape(CursorShape::hidden);
    EXPECT_FALSE(brax::cursor_mark(screen));

    brax::Screen mode13 = screen_at(13, 3, 3);
    mode13.set_text_color(200);
    mode13.set_palette_entry(200, 63 * 256);
    mode13.set_cursor_shape(CursorShape::half_block);
    EXPECT_EQ(brax::cursor_mark(mode13)->argb, 0xff00ff00u);
}

TEST(CursorBlinking, PhaseByTime) {
    struct Case {
        double seconds;
        bool lit;
        double next_change;
    };
    const Case cases[] = {
        {0.0, true, 0.25},   {0.1, true, 0.25},   {0.249, true, 0.25}, {0.25, false, 0.5},
        {0.3, false, 0.5},   {0.5, true, 0.75},   {1.1, true, 1.25},   {1.3, false, 1.5},
        {60.2, true, 60.25}, {60.3, false, 60.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brax::cursor_lit(c.seconds), c.lit) << c.seconds;
        EXPECT_NEAR(brax::cursor_next_change(c.seconds), c.next_change, 1e-9) << c.seconds;
    }
    // About two blinks a second: over ten seconds, twenty times lit.
    int lit_starts = 0;
    bool was = false;
    for (int ms = 0; ms < 10000; ++ms) {
        bool lit = brax::cursor_lit(ms / 1000.0);
        if (lit && !was) ++lit_starts;
        was = lit;
    }
    EXPECT_EQ(lit_starts, 20);
}

TEST(CursorBlinking, StartsLitWheneverTheCursorChanges) {
    brax::Screen screen = screen_at(12, 28, 49);
    brax::CursorBlink blink;
    EXPECT_FALSE(blink.look(screen, 1.0));
    EXPECT_TRUE(std::isinf(blink.next_change()));

    screen.set_cursor_shape(CursorShape::underline);
    const auto first = blink.look(screen, 10.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rect.x, 384);
    EXPECT_DOUBLE_EQ(blink.next_change(), 10.25);
    EXPECT_FALSE(blink.look(screen, 10.3)) << "the dark half";
    EXPECT_DOUBLE_EQ(blink.next_change(), 10.5);
    EXPECT_TRUE(blink.look(screen, 10.6));

    struct Step {
        const char* what;
        void (*change)(brax::Screen&);
        int x, height;  // of the lit cursor right after the change
    };
    const Step steps[] = {
        {"moved left", [](brax::Screen& s) { s.set_cursor(28, 48); }, 376, 2},
        {"Insert", [](brax::Screen& s) { s.set_cursor_shape(CursorShape::half_block); }, 376, 8},
        {"another colour", [](brax::Screen& s) { s.set_text_color(14); }, 376, 8},
    };
    double t = 10.8;  // in the dark half of the first blink
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_FALSE(blink.look(screen, t));
        step.change(screen);
        const auto mark = blink.look(screen, t);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->rect.x, step.x);
        EXPECT_EQ(mark->rect.height, step.height);
        EXPECT_DOUBLE_EQ(blink.next_change(), t + 0.25);
        t += 0.3;
    }
    screen.set_cursor_shape(CursorShape::hidden);
    EXPECT_FALSE(blink.look(screen, t));
    EXPECT_TRUE(std::isinf(blink.next_change()));
}

// Only the rectangle changes, and only in the presented picture: the screen's pixels and its
// version stay as they were, so screenshots, traces and golden sessions never see a cursor.
TEST(CursorOverlay, DrawsOverThePictureAlone) {
    brax::Screen screen = screen_at(12, 28, 40);
    screen.print_text("Vareza:? abc");
    const std::vector<std::uint8_t> pixels(screen.pixels().begin(), screen.pixels().end());
    const auto version = screen.version();
    brax::Image plain;
    brax::present_picture(screen, plain);

    screen.set_cursor_shape(CursorShape::half_block);
    screen.set_cursor(28, 50);  // on the b
    EXPECT_EQ(screen.version(), version);
    brax::Image image;
    brax::present_picture(screen, image);
    EXPECT_TRUE(image.pixels == plain.pixels);
    const brax::CursorMark mark = *brax::cursor_mark(screen);
    brax::draw_cursor(mark, image);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            const bool inside = x >= 392 && x < 400 && y >= 440 && y < 448;
            ASSERT_EQ(image.pixels[i], inside ? mark.argb : plain.pixels[i]) << x << "," << y;
        }
    }
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), screen.pixels().begin()));
    EXPECT_EQ(screen.version(), version);

    // A mark running over the picture's edge is cut at it.
    brax::Image small = plain;
    brax::draw_cursor({{636, 476, 16, 8}, 0xff123456u}, small);
    EXPECT_EQ(small.pixels.back(), 0xff123456u);
    EXPECT_EQ(small.pixels[476 * 640 + 635], plain.pixels[476 * 640 + 635]);
}

// read_line shows the cursor while the line is typed, where the next character goes, and
// in its shape; before, after, and across the game's drawing it is hidden.
TEST(ReadLineCursor, ShownOnlyWhileTyping) {
    brax::HeadlessHost host;
    brax::Machine m(host);
    m.screen.set_mode(12);
    m.screen.set_cursor(28, 40);
    struct Look {
        const char* what;
        std::vector<std::string> keys;  // pressed 0.1 s apart before the look
        CursorShape shape;
        TextCell cell;
    };
    const Look looks[] = {
        {"the prompt", {}, CursorShape::underline, {28, 49}},
        {"three typed", {"a", "b", "c"}, CursorShape::underline, {28, 52}},
        {"Left twice", {brax::keys::left, brax::keys::left}, CursorShape::underline, {28, 50}},
        {"Insert", {brax::keys::insert}, CursorShape::half_block, {28, 50}},
        {"X inserted", {"X"}, CursorShape::half_block, {28, 51}},
        {"Insert again", {brax::keys::insert}, CursorShape::underline, {28, 51}},
        {"a comma at the end",
         {brax::keys::right, brax::keys::right, ","},
         CursorShape::underline,
         {28, 54}},
        {"asked again after Redo from start, in Insert",
         {brax::keys::enter, brax::keys::insert},
         CursorShape::half_block,
         {29, 10}},
        {"Insert is over with the line", {"z", brax::keys::enter}, CursorShape::hidden, {}},
    };
    double t = 0.0;
    std::size_t looked = 0;
    for (const Look& look : looks) {
        for (const std::string& k : look.keys) host.key_at(t += 0.1, k);
        host.at_time(t + 0.05, [&m, &look, &looked] {
            ++looked;
            SCOPED_TRACE(look.what);
            EXPECT_EQ(m.screen.cursor_shape(), look.shape);
            if (look.shape != CursorShape::hidden) {
                EXPECT_EQ(brax::cursor_cell(m.screen), look.cell);
            }
        });
        t += 0.1;
    }
    EXPECT_EQ(m.screen.cursor_shape(), CursorShape::hidden);
    EXPECT_EQ(brax::read_line(m.screen, m.keyboard, m.clock, m.speaker, "Vareza:"), "z");
    EXPECT_EQ(m.screen.cursor_shape(), CursorShape::hidden);
    m.clock.pace(1.0);  // the last look
    EXPECT_EQ(looked, std::size(looks));
    EXPECT_EQ(host.pending_keys(), 0u);
}

}  // namespace
