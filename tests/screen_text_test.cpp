// Screen modes, palettes, the font and text: the fit rule, wrapping, line ends, scrolling and
// the number format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/font.h"
#include "services/number_format.h"
#include "services/screen.h"

namespace {

// One on_text report held by value: the text is copied out of the string_view, so it can still be
// checked after the callback has returned.
struct TextNotice {
    int row, col, colour;
    std::string text;
};

// Remembers what the screen reports.
struct Recorder : brax::Observer {
    // Modes and texts keep their order of arrival and grow until a test clears them, so a test
    // that counts the reports of one step must clear first.
    std::vector<int> modes;
    std::vector<TextNotice> texts;
    int scrolls = 0;
    void on_mode(int mode) override { modes.push_back(mode); }
    void on_text(int row, int col, int colour, std::string_view text) override {
        texts.push_back({row, col, colour, std::string(text)});
    }
    void on_scroll() override { ++scrolls; }
};

// A mode 12 screen with a recorder attached.
struct PlayScreen : ::testing::Test {
    brax::Screen screen;
    Recorder seen;
    // The observer goes in before the mode switch, so modes already holds one 12 when a test body
    // starts. The mode tests count on that first entry.
    PlayScreen() {
        screen.set_observer(&seen);
        screen.set_mode(12);
    }
    // The text grid's characters from column `col` on, `n` of them.
    std::string grid(int row, int col, int n) const {
        // Columns count from 1 and substr from 0, hence the minus one. The copy lets the result
        // outlive later changes to the grid.
        return std::string(screen.text_row(row).substr(static_cast<std::size_t>(col - 1),
                                                       static_cast<std::size_t>(n)));
    }
    // How many pixels of the text cell (row, col) are not colour 0.
    int inked(int row, int col) const {
        // Rows and columns count from 1, and the 8 by 16 cell is fixed here, so this fits mode 12
        // but not the 8-high cells of mode 13. Cell (11, 76), for example, covers x 600 to 607 and
        // y 160 to 175.
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                n += screen.pixel((col - 1) * 8 + x, (row - 1) * 16 + y) != 0;
        return n;
    }
};

// The sizes agree with cells of 8 by 16: 640 / 8 is 80 columns and 400 / 16 is 25 rows.
TEST(Screen, StartsInTextModeWithTheSixteenColours) {
    brax::Screen screen;
    EXPECT_EQ(screen.mode(), 0);
    EXPECT_EQ(screen.width(), 640);
    EXPECT_EQ(screen.height(), 400);
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_EQ(screen.cols(), 80);
    EXPECT_EQ(screen.palette(), brax::default_palette_16());
    EXPECT_EQ(screen.pixels().size(), 640u * 400u);
}

// Counts the glyph rows that have any bit set, so a character passes when its shape is not empty
// in both sizes. The space is the opposite case: printable, yet without a single set bit.
TEST(Font, GlyphsComeFromTheConsoleFont) {
    for (unsigned char c : {'A', 'z', '0', '#'}) {
        int bits16 = 0, bits8 = 0;
        for (auto row : brax::font::glyphs16[c]) bits16 += row != 0;
        for (auto row : brax::font::glyphs8[c]) bits8 += row != 0;
        EXPECT_GT(bits16, 0) << c;
        EXPECT_GT(bits8, 0) << c;
        EXPECT_TRUE(brax::font::printable[c]) << c;
    }
    for (auto row : brax::font::glyphs16[static_cast<unsigned char>(' ')]) EXPECT_EQ(row, 0);
    for (auto row : brax::font::glyphs8[static_cast<unsigned char>(' ')]) EXPECT_EQ(row, 0);
    EXPECT_TRUE(brax::font::printable[static_cast<unsigned char>(' ')]);
    EXPECT_FALSE(brax::font::printable[0x0a]);
    EXPECT_FALSE(brax::font::printable[0x85]);
}

// Pixels, palette, cursor and text colour are first moved off their defaults, so that the checks
// after the switch can tell a reset from a value that was never touched.
TEST_F(PlayScreen, SwitchingModeResetsEverythingAndTellsTheObserver) {
    EXPECT_EQ(seen.modes, std::vector<int>{12});
    EXPECT_EQ(screen.width(), 640);
    EXPECT_EQ(screen.height(), 480);
    EXPECT_EQ(screen.rows(), 30);
    screen.fill_box(0, 0, 639, 479, 4);
    screen.set_palette_entry(4, 63);
    screen.set_cursor(10, 10);
    screen.set_text_color(14);
    screen.set_mode(13);
    EXPECT_EQ(seen.modes, (std::vector<int>{12, 13}));
    EXPECT_EQ(screen.width(), 320);
    EXPECT_EQ(screen.height(), 200);
    EXPECT_EQ(screen.rows(), 25);
    EXPECT_EQ(screen.cols(), 40);
    EXPECT_EQ(screen.cell_height(), 8);
    EXPECT_EQ(screen.pixels().size(), 320u * 200u);
    // ASSERT ends the test at the first wrong pixel, where EXPECT could report up to 64000 of
    // them.
    for (auto p : screen.pixels()) ASSERT_EQ(p, 0);
    EXPECT_EQ(screen.palette(), brax::default_palette_256());
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_col(), 1);
    EXPECT_EQ(screen.text_color(), 15);
}

TEST_F(PlayScreen, SelectingTheActiveModeChangesNothing) {
    screen.fill_box(10, 10, 20, 20, 5);
    screen.set_cursor(7, 9);
    screen.set_text_color(3);
    // Taken after the drawing above, because drawing itself raises the version. From here on only
    // the repeated set_mode could change it.
    const auto version = screen.version();
    screen.set_mode(12);
    EXPECT_EQ(seen.modes, std::vector<int>{12});
    EXPECT_EQ(screen.version(), version);
    EXPECT_EQ(screen.pixel(15, 15), 5);
    EXPECT_EQ(screen.cursor_row(), 7);
    EXPECT_EQ(screen.cursor_col(), 9);
    EXPECT_EQ(screen.text_color(), 3);
}

TEST_F(PlayScreen, ModeThirteenThenTwelveBringsBackTheSixteenColours) {
    // The way through mode 13 matters: selecting 12 while it is active does nothing, so the
    // palette would not be reloaded.
    screen.set_mode(13);
    for (int i = 0; i < 16; ++i) screen.set_palette_entry(i, 0x3f3f3f);
    screen.set_mode(12);
    EXPECT_EQ(screen.palette(), brax::default_palette_16());
    // Entry 6 is the odd one of the sixteen: brown, with green at 21, half the red level.
    EXPECT_EQ(screen.palette()[6], (brax::Rgb{42, 21, 0}));
}

// Levels run from 0 to 63 for each of red, green and blue, as in the VGA palette.
struct PaletteEntry {
    int index;
    brax::Rgb levels;
};

// Landmarks of the 256-colour default: the 16 colours, the grey ramp, the first hue of each
// of the nine rings, a few hues around the first ring, the black tail.
TEST(DefaultPalette, TwoHundredFiftySixColoursHaveTheirStandardLevels) {
    // Each ring has 24 hues, so ring k, counted from 0, starts at 32 + 24k: 32, 56, 80 and so on
    // to 224. The ninth ends at 247 and the black tail starts at 248. Within a ring every fourth
    // hue is a corner: 32 blue, 36 magenta, 40 red, 44 yellow, 48 green, 52 cyan.
    const PaletteEntry cases[] = {
        {1, {0, 0, 42}},    {14, {63, 63, 21}}, {16, {0, 0, 0}},     {17, {5, 5, 5}},
        {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},    {34, {31, 0, 63}},
        {36, {63, 0, 63}},  {40, {63, 0, 0}},   {43, {63, 47, 0}},   {44, {63, 63, 0}},
        {48, {0, 63, 0}},   {52, {0, 63, 63}},  {55, {0, 16, 63}},   {56, {31, 31, 63}},
        {80, {45, 45, 63}}, {104, {0, 0, 28}},  {128, {14, 14, 28}}, {152, {20, 20, 28}},
        {176, {0, 0, 16}},  {200, {8, 8, 16}},  {224, {11, 11, 16}}, {247, {11, 12, 16}},
        {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    const brax::Palette& p = brax::default_palette_256();
    for (const auto& c : cases) EXPECT_EQ(p[c.index], c.levels) << "entry " << c.index;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], brax::default_palette_16()[i]) << i;
}

TEST_F(PlayScreen, ClearScreenBlanksTheBottomRowAndKeepsColourAndPalette) {
    screen.set_text_color(14);
    // Row 30 stays put when the text area scrolls, so it is the row a clear limited to the
    // scrolling area would miss.
    screen.set_cursor(30, 1);
    screen.print_text("bottom");
    screen.fill_box(0, 0, 639, 100, 2);
    screen.clear_screen();
    for (auto p : screen.pixels()) ASSERT_EQ(p, 0);
    EXPECT_EQ(screen.text_row(30), std::string(80, ' '));
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_col(), 1);
    EXPECT_EQ(screen.text_color(), 14);
    EXPECT_EQ(screen.mode(), 12);
}

// The red fill makes untouched pixels visible: inside the two printed cells only 0 and 14 may
// remain, so colour 4 there would mean that the background was not painted.
TEST_F(PlayScreen, TextOverADrawingBlanksEachCell) {
    screen.fill_box(0, 0, 639, 479, 4);
    screen.set_text_color(14);
    screen.set_cursor(1, 1);
    screen.print_text("A ");
    int ink = 0, black = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int p = screen.pixel(x, y);
            ASSERT_TRUE(p == 0 || p == 14) << x << "," << y;
            (p == 14 ? ink : black)++;
            if (x >= 8) {
                EXPECT_EQ(p, 0);  // the space is all background
            }
        }
    }
    EXPECT_GT(ink, 0);
    // The space's cell alone gives 8 * 16 = 128 black pixels. More than that proves the cell of
    // the A has painted background too.
    EXPECT_GT(black, 128);
    // The pixels just right of the second cell and just below the first keep the fill, so printing
    // stays within its cells.
    EXPECT_EQ(screen.pixel(16, 0), 4);
    EXPECT_EQ(screen.pixel(0, 16), 4);
    EXPECT_EQ(grid(1, 1, 3), "A  ");
    EXPECT_EQ(screen.cursor_col(), 3);
}

struct FitCase {
    int length;
    int row, col;  // where the text starts
};

// After "Vareza: " at (28, 40) the cursor is at column 48, with 33 columns left.
TEST_F(PlayScreen, FitRuleMovesOnlyATextLongerThanTheRestOfTheRow) {
    // The room left is 80 - 48 + 1 = 33 columns. A text of 33 stays and leaves the cursor at 81;
    // one of 34 moves whole to row 29 and leaves it at 35.
    const FitCase cases[] = {{33, 28, 48}, {34, 29, 1}, {1, 28, 48}};
    for (const auto& c : cases) {
        // Clearing also sends the cursor home, so set_cursor has to come after it. Emptying the
        // notices keeps the count of two true for each case.
        screen.clear_screen();
        seen.texts.clear();
        screen.set_cursor(28, 40);
        screen.print_text("Vareza: ");
        const std::string text(static_cast<std::size_t>(c.length), 'x');
        screen.print_text(text);
        ASSERT_EQ(seen.texts.size(), 2u);
        EXPECT_EQ(seen.texts[1].row, c.row) << c.length;
        EXPECT_EQ(seen.texts[1].col, c.col) << c.length;
        EXPECT_EQ(seen.texts[1].text, text);
        EXPECT_EQ(grid(c.row, c.col, c.length), text);
        EXPECT_EQ(screen.cursor_col(), c.col + c.length);
    }
}

// 85 characters fit on no row, so the text starts where it stands and breaks after column 80. The
// five left over put the cursor at column 6 of row 4. The observer still hears one print, not one
// per row.
TEST_F(PlayScreen, TextLongerThanARowWrapsAtTheEdge) {
    screen.set_cursor(3, 1);
    const std::string text = std::string(80, 'a') + "bcdef";
    screen.print_text(text);
    EXPECT_EQ(screen.text_row(3), std::string(80, 'a'));
    EXPECT_EQ(grid(4, 1, 6), "bcdef ");
    EXPECT_EQ(screen.cursor_row(), 4);
    EXPECT_EQ(screen.cursor_col(), 6);
    EXPECT_EQ(seen.texts.size(), 1u);
}

// Five characters from column 76 end at 81, and the move to the next row waits for more text. The
// "z" then finds 80 - 81 + 1 = 0 columns left and goes to row 6.
TEST_F(PlayScreen, CursorMayStandPastTheLastColumn) {
    screen.set_cursor(5, 76);
    screen.print_text("12345");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 81);
    screen.print_text("z");
    EXPECT_EQ(grid(6, 1, 1), "z");
    EXPECT_EQ(seen.texts.back().row, 6);
    EXPECT_EQ(seen.texts.back().col, 1);
}

// One starting row for print_line and what its line end should do to the text just printed.
struct LineEndCase {
    int start_row;
    int text_row;  // where the text is after the line end
    bool scrolled;
};

// A marker pixel on row 2 and one on the bottom row show what moved.
TEST_F(PlayScreen, PrintLineScrollsFromTheLastScrollingRowAndTheBottomRow) {
    // From row 28 the cursor just steps down. From 29 the area scrolls, taking the text to 28
    // while the cursor stays on 29. From 30 the area scrolls as well, but the text stays on the
    // fixed bottom row and the cursor goes up to 29.
    const LineEndCase cases[] = {{28, 28, false}, {29, 28, true}, {30, 30, true}};
    for (const auto& c : cases) {
        // Wipes the markers and text of the case before, which would otherwise be taken for pixels
        // that moved.
        screen.clear_screen();
        seen.scrolls = 0;
        screen.plot(100, 20, 9);   // row 2
        screen.plot(100, 470, 9);  // row 30
        screen.set_cursor(c.start_row, 1);
        screen.print_line("HELLO");
        EXPECT_EQ(screen.cursor_row(), 29) << c.start_row;
        EXPECT_EQ(screen.cursor_col(), 1);
        EXPECT_EQ(seen.scrolls, c.scrolled ? 1 : 0);
        EXPECT_EQ(grid(c.text_row, 1, 6), "HELLO ") << c.start_row;
        EXPECT_GT(inked(c.text_row, 1), 0);
        // A scroll moves pixels up by one cell height: 20 - 16 = 4.
        EXPECT_EQ(screen.pixel(100, c.scrolled ? 4 : 20), 9);
        EXPECT_EQ(screen.pixel(100, 470), 9);  // the bottom row never moves
        if (c.scrolled) {
            EXPECT_EQ(screen.pixel(100, 20), 0);
            EXPECT_EQ(screen.text_row(29), std::string(80, ' '));
            EXPECT_EQ(inked(29, 1), 0);
        }
    }
}

TEST_F(PlayScreen, EmptyPrintLineIsALineEndAlone) {
    screen.set_cursor(4, 20);
    screen.print_line("");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 1);
    EXPECT_EQ(seen.scrolls, 0);
}

// Row 29 covers y 448 to 463 and lands on 432 to 447, leaving blank pixels behind. Row 1 takes the
// blank row 2, so its colour 7 is gone.
TEST_F(PlayScreen, ScrollMovesGraphicsAndLosesRowOne) {
    screen.fill_box(0, 0, 639, 15, 7);     // row 1
    screen.fill_box(0, 448, 639, 463, 3);  // row 29
    screen.set_cursor(29, 1);
    screen.line_end();
    EXPECT_EQ(screen.pixel(0, 0), 0);
    EXPECT_EQ(screen.pixel(639, 432), 3);  // row 29 is now row 28
    EXPECT_EQ(screen.pixel(639, 447), 3);
    EXPECT_EQ(screen.pixel(0, 448), 0);
    EXPECT_EQ(screen.pixel(0, 463), 0);
}

// With 25 rows the bottom one is again fixed and the last scrolling row is 24, so "AB" ends up on
// row 23, at y 176 to 183. The marker at y 195 lies on row 25 and must not move.
TEST(ModeThirteenText, UsesFortyColumnsEightHighCellsAndRowTwentyFourScrolls) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.set_text_color(200);
    screen.set_cursor(24, 1);
    screen.plot(5, 195, 77);  // bottom row 25
    screen.print_line("AB");
    EXPECT_EQ(std::string(screen.text_row(23).substr(0, 2)), "AB");
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.pixel(5, 195), 77);
    int ink = 0;
    for (int y = 176; y < 184; ++y)
        for (int x = 0; x < 8; ++x) ink += screen.pixel(x, y) == 200;
    EXPECT_GT(ink, 0);
    screen.set_cursor(1, 35);
    screen.print_text("1234567");  // 7 > 40 - 35 + 1
    EXPECT_EQ(std::string(screen.text_row(2).substr(0, 7)), "1234567");
}

struct NumberCase {
    float value;
    const char* text;
};

// A space takes the place of the minus sign, and a space always follows. Negative zero prints as
// plain zero, the zero before a decimal point is dropped, and 3.14159265 is rounded to seven
// digits.
TEST(NumberFormat, SignDigitsAndOneSpace) {
    const NumberCase cases[] = {
        {150.0f, " 150 "},
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {-2.0f, "-2 "},
        {99.0f, " 99 "},
        {0.5f, " .5 "},
        {-0.25f, "-.25 "},
        {1234567.0f, " 1234567 "},
        {3.14159265f, " 3.141593 "},
        {12.5f, " 12.5 "},
        {-150.0f, "-150 "},
    };
    for (const auto& c : cases) EXPECT_EQ(brax::format_number(c.value), c.text) << c.value;
}

// " 150 " covers columns 72 to 76 and " 99 " only 72 to 75. Its trailing space falls on column 75,
// right over the old 0, so no digit of the longer number is left.
TEST_F(PlayScreen, PrintNumberLeavesNoStrayDigit) {
    screen.set_cursor(11, 72);
    screen.print_number(150);
    EXPECT_EQ(grid(11, 72, 5), " 150 ");
    // print_number ends the line itself, which is why the cursor must be set again before the
    // second number.
    EXPECT_EQ(screen.cursor_row(), 12);
    screen.set_cursor(11, 72);
    screen.print_number(99);
    EXPECT_EQ(grid(11, 72, 5), " 99  ");
    EXPECT_EQ(inked(11, 76), 0);
    EXPECT_GT(inked(11, 74), 0);
    EXPECT_EQ(seen.texts.back().text, " 99 ");
}

// The trailing space counts: " 150 " is 5 characters and needs 5 columns.
TEST_F(PlayScreen, PrintNumberFitRuleCountsTheTrailingSpace) {
    // Column 76 leaves exactly 80 - 76 + 1 = 5 columns, so the number stays. Column 77 leaves four
    // and sends it to the start of row 12, though its visible digits would have fitted.
    screen.set_cursor(11, 76);
    screen.print_number(150);
    EXPECT_EQ(grid(11, 76, 5), " 150 ");
    screen.set_cursor(11, 77);
    screen.print_number(150);
    EXPECT_EQ(grid(12, 1, 5), " 150 ");
}

// A notice gives the place where the text starts: "cd" at column 5, right after "ab", and the
// number on row 3 after the line end. The line ends add no notices of their own.
TEST_F(PlayScreen, ObserverHearsTheTextColourAndEveryPrint) {
    screen.set_text_color(5);
    screen.set_cursor(2, 3);
    screen.print_text("ab");
    screen.print_line("cd");
    screen.print_number(-2);
    ASSERT_EQ(seen.texts.size(), 3u);
    EXPECT_EQ(seen.texts[0].row, 2);
    EXPECT_EQ(seen.texts[0].col, 3);
    EXPECT_EQ(seen.texts[0].colour, 5);
    EXPECT_EQ(seen.texts[1].col, 5);
    EXPECT_EQ(seen.texts[2].row, 3);
    EXPECT_EQ(seen.texts[2].col, 1);
    EXPECT_EQ(seen.texts[2].text, "-2 ");
}

TEST_F(PlayScreen, VersionGrowsWithPixelsPaletteAndModeButNotTheCursor) {
    // Read again before each later change, so that every growth is pinned to a single step. Cursor
    // and text colour alter no pixel by themselves; they only affect later prints.
    auto v = screen.version();
    screen.set_cursor(3, 3);
    screen.set_text_color(2);
    EXPECT_EQ(screen.version(), v);
    screen.print_text("x");
    EXPECT_GT(screen.version(), v);
    v = screen.version();
    screen.set_palette_entry(3, 0);
    EXPECT_GT(screen.version(), v);
    v = screen.version();
    screen.set_mode(13);
    EXPECT_GT(screen.version(), v);
}

}  // namespace
