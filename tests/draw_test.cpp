// Drawing on the screen: lines, boxes, circles, flood fills, pixels, blocks, palette entries and
// the presented picture in colours.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/presenter.h"
#include "services/screen.h"

namespace {

using Points = std::set<std::pair<int, int>>;

struct Canvas : ::testing::Test {
    brax::Screen screen;
    Canvas() { screen.set_mode(12); }
    // Every pixel of the colour.
    Points pixels_of(int colour) const {
        Points found;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixel(x, y) == colour) found.insert({x, y});
        return found;
    }
    // The pixels from (x1, y1) to (x2, y2), both included.
    static Points rect(int x1, int y1, int x2, int y2) {
        Points r;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) r.insert({x, y});
        return r;
    }
};

struct BoxCase {
    float x1, y1, x2, y2;
    int left, top, right, bottom;  // the pixels expected; right < left when none
};

TEST_F(Canvas, FillBoxTakesCornersInAnyOrderAndClips) {
    const BoxCase cases[] = {
        {1, 1, 640, 40, 1, 1, 639, 40},  // the header bar
        {640, 40, 1, 1, 1, 1, 639, 40},  // reversed corners
        {20, 5, 10, 9, 10, 5, 20, 9},    // mixed order
        {-50, -50, 3, 2, 0, 0, 3, 2},    // top-left corner beyond the screen
        {600, 470, 9000, 9000, 600, 470, 639, 479},
        {700, 10, 800, 20, 1, 0, 0, 0},        // wholly off the screen
        {5, 5, 5, 5, 5, 5, 5, 5},              // a single pixel
        {2.5f, 3.5f, 4.5f, 5.5f, 2, 4, 4, 6},  // halves go to the even neighbour
    };
    for (const auto& c : cases) {
        screen.clear_screen();
        screen.fill_box(c.x1, c.y1, c.x2, c.y2, 6);
        const Points want = c.right < c.left ? Points{} : rect(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(pixels_of(6), want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Canvas, DrawBoxIsTheOutlineCornersIncluded) {
    screen.draw_box(30, 20, 10, 10, 2);
    Points want = rect(10, 10, 30, 20);
    for (const auto& p : rect(11, 11, 29, 19)) want.erase(p);
    EXPECT_EQ(pixels_of(2), want);
}

struct LineCase {
    float x1, y1, x2, y2;
    Points want;
};

TEST_F(Canvas, LinesAreBresenhamAndClipped) {
    const LineCase cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},  // halves away from the start
        {1, 0, 3, 6, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}}},
        {-2, -2, 1, 1, {{0, 0}, {1, 1}}},
        {7, 9, 7, 9, {{7, 9}}},
        {637, 3, 700, 3, {{637, 3}, {638, 3}, {639, 3}}},
    };
    for (const auto& c : cases) {
        screen.clear_screen();
        screen.draw_line(c.x1, c.y1, c.x2, c.y2, 3);
        EXPECT_EQ(pixels_of(3), c.want) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Canvas, LinesFarOffTheScreenDrawOnlyTheirVisiblePart) {
    screen.draw_line(-100000, 7, 100000, 7, 5);
    screen.draw_line(9, 1e9f, 9, -1e9f, 5);
    screen.draw_line(-5000, -300, -10, -300, 5);  // wholly off
    Points want = rect(0, 7, 639, 7);
    for (const auto& p : rect(9, 0, 9, 479)) want.insert(p);
    EXPECT_EQ(pixels_of(5), want);
}

// Derived step by step from the midpoint method for r = 3: (a, b, d) runs (0, 3, -2),
// (1, 3, 1), (2, 2, 2), and the loop stops at a = b = 2.
TEST_F(Canvas, CircleOfRadiusThreeHasTheMidpointPixels) {
    screen.draw_circle(50, 60, 3, 4);
    Points want;
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{3, 0},
                                                          {-3, 0},
                                                          {0, 3},
                                                          {0, -3},
                                                          {3, 1},
                                                          {3, -1},
                                                          {-3, 1},
                                                          {-3, -1},
                                                          {1, 3},
                                                          {-1, 3},
                                                          {1, -3},
                                                          {-1, -3},
                                                          {2, 2},
                                                          {2, -2},
                                                          {-2, 2},
                                                          {-2, -2}})
        want.insert({50 + dx, 60 + dy});
    EXPECT_EQ(pixels_of(4), want);
}

TEST_F(Canvas, CircleOfRadiusZeroIsOnePixel) {
    screen.draw_circle(100, 100, 0, 4);
    EXPECT_EQ(pixels_of(4), (Points{{100, 100}}));
    screen.draw_circle(200.5f, 100, 0.4f, 5);  // 200.5 -> 200, radius 0.4 -> 0
    EXPECT_EQ(pixels_of(5), (Points{{200, 100}}));
}

TEST_F(Canvas, CircleNearAnEdgeKeepsItsVisiblePart) {
    screen.draw_circle(50, 60, 3, 4);
    const Points whole = pixels_of(4);
    screen.clear_screen();
    screen.draw_circle(1, 1, 3, 4);
    Points want;
    for (auto [x, y] : whole)
        if (x - 49 >= 0 && y - 59 >= 0) want.insert({x - 49, y - 59});
    EXPECT_EQ(pixels_of(4), want);
    EXPECT_EQ(want.size(), 7u);  // (4,1) (4,2) (1,4) (2,4) (3,3) and the two at x or y = 0
}

TEST(ModeThirteenCircle, VerticalDistancesAreScaled) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.draw_circle(160, 100, 10, 9);
    // s(10) = (2130 + 128) / 256 = 8
    EXPECT_EQ(screen.pixel(160, 92), 9);
    EXPECT_EQ(screen.pixel(160, 108), 9);
    EXPECT_EQ(screen.pixel(170, 100), 9);
    EXPECT_EQ(screen.pixel(150, 100), 9);
    EXPECT_EQ(screen.pixel(160, 90), 0);
    int top = 100;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (screen.pixel(x, y) == 9) top = std::min(top, y);
    EXPECT_EQ(top, 92);
}

TEST_F(Canvas, FloodFillHoldsInsideACircleWithoutLeakingThroughDiagonals) {
    screen.draw_circle(300, 300, 20, 4);
    const Points outline = pixels_of(4);
    screen.flood_fill(300, 300, 4);
    const Points filled = pixels_of(4);
    for (auto [x, y] : filled) {
        ASSERT_LE((x - 300) * (x - 300) + (y - 300) * (y - 300), 21 * 21) << x << "," << y;
    }
    for (const auto& p : rect(285, 295, 315, 305)) EXPECT_TRUE(filled.count(p));
    EXPECT_GT(filled.size(), outline.size() + 1000);
}

TEST_F(Canvas, FloodFillFillsTheWholeBlankScreen) {
    screen.flood_fill(320, 240, 2);
    EXPECT_EQ(pixels_of(2).size(), 640u * 480u);
}

TEST_F(Canvas, FloodFillOnTheBorderColourOrOffTheScreenChangesNothing) {
    screen.draw_circle(100, 100, 10, 4);
    const auto before = std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end());
    const auto version = screen.version();
    screen.flood_fill(110, 100, 4);  // on the outline
    screen.flood_fill(-1, 100, 4);   // off the screen
    screen.flood_fill(100, 480, 4);  // off the screen
    EXPECT_EQ(std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()), before);
    EXPECT_EQ(screen.version(), version);
}

// A red block inside a red circle stops the fill only where it stands: the fill goes around
// it, and pixels of other colours inside are filled over.
TEST_F(Canvas, BorderPixelsInsideStopTheFillOnlyLocally) {
    screen.draw_circle(300, 300, 30, 4);
    screen.fill_box(280, 290, 320, 295, 4);
    screen.draw_line(290, 310, 310, 310, 2);
    screen.flood_fill(300, 320, 4);
    EXPECT_EQ(screen.pixel(300, 280), 4);  // above the block, reached around it
    EXPECT_EQ(screen.pixel(300, 310), 4);
    EXPECT_EQ(screen.pixel(300, 340), 0);  // outside
    EXPECT_TRUE(pixels_of(2).empty());
}

// Marks the pixels a plain depth-first search reaches from (x, y) without stepping on `border`.
std::vector<char> reachable(const brax::Screen& screen, int x, int y, int border) {
    const int w = screen.width(), h = screen.height();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen[static_cast<std::size_t>(y) * w + x] = 1;
    while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || screen.pixel(nx, ny) == border) continue;
            char& mark = seen[static_cast<std::size_t>(ny) * w + nx];
            if (mark) continue;
            mark = 1;
            todo.push_back({nx, ny});
        }
    }
    return seen;
}

// Random mazes of border pixels with stray pixels of another colour, which the fill covers.
TEST(FloodFill, MatchesAPixelByPixelSearchOnRandomMazes) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 30; ++round) {
        brax::Screen screen;
        screen.set_mode(13);
        std::uniform_int_distribution<int> coin(0, 99), xs(0, 319), ys(0, 199);
        const int density = 20 + round;  // percent of border and stray fill-colour pixels
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int roll = coin(rng);
                if (roll < density)
                    screen.plot(static_cast<float>(x), static_cast<float>(y), 4);
                else if (roll < density + 5)
                    screen.plot(static_cast<float>(x), static_cast<float>(y), 9);
            }
        const int x = xs(rng), y = ys(rng);
        screen.plot(static_cast<float>(x), static_cast<float>(y), 0);
        const std::vector<char> want = reachable(screen, x, y, 4);
        std::vector<std::uint8_t> before(screen.pixels().begin(), screen.pixels().end());
        screen.flood_fill(static_cast<float>(x), static_cast<float>(y), 4);
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 320; ++px) {
                const int expect = want[py * 320 + px] ? 4 : before[py * 320 + px];
                ASSERT_EQ(screen.pixel(px, py), expect)
                    << "round " << round << " at " << px << "," << py;
            }
    }
}

TEST_F(Canvas, PlotUsesTheTextColourWhenNoneIsGiven) {
    screen.set_text_color(14);
    screen.plot(10, 10);
    screen.plot(11, 10, 3);
    screen.plot(-1, 0, 3);
    screen.plot(640, 0, 3);
    EXPECT_EQ(screen.pixel(10, 10), 14);
    EXPECT_EQ(screen.pixel(11, 10), 3);
    EXPECT_EQ(pixels_of(3).size(), 1u);
}

struct RoundCase {
    float v;
    int pixel;
};

TEST_F(Canvas, RealCoordinatesRoundHalvesToEven) {
    const RoundCase cases[] = {{2.5f, 2}, {3.5f, 4}, {2.49f, 2}, {2.51f, 3}, {0.5f, 0}, {-0.4f, 0}};
    for (const auto& c : cases) {
        screen.clear_screen();
        screen.plot(c.v, 7, 1);
        EXPECT_EQ(pixels_of(1), (Points{{c.pixel, 7}})) << c.v;
    }
}

struct PasteCase {
    int mode;
    int colour;  // of the block's pixels as drawn
    int result;
};

// Block pixels over screen pixels of colour 10: mode 12 keeps four bits, mode 13 a byte.
TEST(PasteBlock, OverwriteReplacesTheScreensPixels) {
    const PasteCase cases[] = {{12, 6, 6}, {13, 6, 6}, {12, 200, 8}, {13, 200, 200}, {13, 0, 0}};
    for (const auto& c : cases) {
        brax::Screen screen;
        screen.set_mode(c.mode);
        screen.fill_box(0, 0, 1, 0, c.colour);
        brax::BlockBuffer block;
        screen.capture_block(0, 0, 1, 0, block);
        screen.fill_box(20, 20, 25, 25, 10);
        screen.paste_block(21, 22, block, brax::Combine::overwrite);
        EXPECT_EQ(screen.pixel(21, 22), c.result) << c.mode << " " << c.colour;
        EXPECT_EQ(screen.pixel(22, 22), c.result);
        EXPECT_EQ(screen.pixel(23, 22), 10);
        EXPECT_EQ(screen.pixel(21, 23), 10);
    }
}

TEST_F(Canvas, OverwritePasteBringsItsBlackPixelsAlong) {
    screen.fill_box(0, 0, 16, 21, 0);
    screen.draw_line(3, 4, 10, 4, 6);
    brax::BlockBuffer block;
    screen.capture_block(16, 21, 0, 0, block);  // corners in any order
    EXPECT_EQ(block.width, 17);
    EXPECT_EQ(block.height, 22);
    screen.fill_box(0, 0, 639, 479, 5);
    screen.paste_block(300, 300, block, brax::Combine::overwrite);
    Points want = rect(300, 300, 316, 321);
    for (const auto& p : rect(303, 304, 310, 304)) want.erase(p);
    EXPECT_EQ(pixels_of(0), want);
    EXPECT_EQ(pixels_of(6), rect(303, 304, 310, 304));
}

TEST_F(Canvas, PasteIsClippedAtTheScreenEdge) {
    screen.fill_box(0, 0, 9, 9, 7);
    brax::BlockBuffer block;
    screen.capture_block(0, 0, 9, 9, block);
    screen.clear_screen();
    screen.paste_block(635, 475, block, brax::Combine::overwrite);
    screen.paste_block(-5, -5, block, brax::Combine::overwrite);
    Points want = rect(635, 475, 639, 479);
    for (const auto& p : rect(0, 0, 4, 4)) want.insert(p);
    EXPECT_EQ(pixels_of(7), want);
}

TEST(Palette, ColourValueSplitsIntoLevels) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.set_palette_entry(200, 63 + 256 * 10 + 65536 * 31);
    EXPECT_EQ(screen.palette()[200], (brax::Rgb{63, 10, 31}));
    screen.set_palette_entry(201, 200 + 256 * 64);  // levels beyond 63 are held at 63
    EXPECT_EQ(screen.palette()[201], (brax::Rgb{63, 63, 0}));
    EXPECT_EQ(screen.palette()[199], brax::default_palette_256()[199]);
}

// Level v is v * 255 / 63 rounded to the nearest byte: the ends and the thirds are exact,
// and the levels whose fraction passes one half round up (11 is 44.52: 45, not 44).
TEST(Picture, LevelsBecomeBytes) {
    struct Case {
        int level, byte;
    };
    const Case cases[] = {{0, 0},    {1, 4},    {10, 40},  {11, 45},  {20, 81},
                          {21, 85},  {31, 125}, {32, 130}, {41, 166}, {42, 170},
                          {52, 210}, {53, 215}, {62, 251}, {63, 255}};
    for (const Case& c : cases) EXPECT_EQ(brax::level_to_byte(c.level), c.byte) << c.level;
}

// The presented colour is the rounded one.
TEST(Picture, ArgbRoundsTheLevels) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.plot(0, 0, 9);
    screen.set_palette_entry(9, 11 + 256 * 32 + 65536 * 62);
    brax::Image image;
    brax::present_picture(screen, image);
    EXPECT_EQ(image.pixels.at(0), 0xff2d82fbu);  // 45, 130, 251
}

// The pixels of the presented picture, 640 x 480 of them.
std::vector<std::uint32_t> presented(const brax::Screen& screen) {
    brax::Image image;
    brax::present_picture(screen, image);
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    return image.pixels;
}

// A palette write recolours the pixels already drawn, with nothing redrawn. Mode 13 pixel
// (3, 2) is shown at columns 6 and 7, rows 5 to 7.
TEST(Picture, ColoursAreThePaletteOfTheMoment) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.plot(3, 2, 77);
    EXPECT_EQ(presented(screen)[5 * 640 + 6], 0xff7ddfffu);  // entry 77 at first: 31, 55, 63
    screen.set_palette_entry(77, 63 + 65536 * 31);
    const auto shown = presented(screen);
    EXPECT_EQ(shown[5 * 640 + 6], 0xffff007du);
    EXPECT_EQ(shown[7 * 640 + 7], 0xffff007du);
    EXPECT_EQ(shown[5 * 640 + 8], 0xff000000u);
}

TEST(Picture, ModeTwelveIsShownOneToOne) {
    brax::Screen screen;
    screen.set_mode(12);
    screen.plot(639, 479, 14);
    screen.plot(0, 0, 1);
    const auto shown = presented(screen);
    ASSERT_EQ(shown.size(), 640u * 480u);
    EXPECT_EQ(shown[479 * 640 + 639], 0xffffff55u);
    EXPECT_EQ(shown[0], 0xff0000aau);
    EXPECT_EQ(shown[1], 0xff000000u);
}

// Mode 13 pixel (1, 1) covers monitor columns 2 and 3 and rows 3 and 4 (row y of the monitor
// shows row y * 200 / 480).
TEST(Picture, ModeThirteenIsScaledTwiceAcrossAndTwoPointFourDown) {
    brax::Screen screen;
    screen.set_mode(13);
    screen.plot(1, 1, 15);
    screen.plot(319, 199, 15);
    const auto shown = presented(screen);
    Points lit;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (shown[static_cast<std::size_t>(y) * 640 + x] == 0xffffffffu) lit.insert({x, y});
    Points want = Canvas::rect(2, 3, 3, 4);
    for (const auto& p : Canvas::rect(638, 478, 639, 479)) want.insert(p);
    EXPECT_EQ(lit, want);
}

}  // namespace
