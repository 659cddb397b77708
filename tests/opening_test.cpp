// The opening: the start-up console, the frame, logo and fade animations, the two tunes and
// the story screen, checked on the picture, the palette, the text grid and the tones.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_host.h"
#include "presentation/opening.h"
#include "presentation/opening_steps.h"
#include "services/machine.h"

namespace {

// A text expected on the grid: its row, its column, the text and its length in characters.
struct Placed {
    int row, col;
    std::string_view text;
    std::size_t length;
};

// The whole row as the grid holds it when `text` alone stands at `col`.
std::string full_row(int col, std::string_view text, int cols = 80) {
    std::string row(static_cast<std::size_t>(col - 1), ' ');
    row += text;
    row.resize(static_cast<std::size_t>(cols), ' ');
    return row;
}

void expect_rows(const brax::Screen& screen, const std::vector<Placed>& rows) {
    for (const Placed& p : rows) {
        EXPECT_EQ(p.text.size(), p.length) << "row " << p.row;
        EXPECT_EQ(screen.text_row(p.row), full_row(p.col, p.text, screen.cols()))
            << "row " << p.row;
    }
}

const std::vector<Placed> kConsole{
    {2, 26, "Brax Volto 3D Registered BETA #2", 32},
    {3, 1, "", 0},
    {4, 1, "", 0},
    {5, 1, "", 0},
    {6, 1, "", 0},
    {7, 1, "Using: 'BRAX3D.GRP'.", 20},
    {8, 1, "KBUsing Setup file: BRAX3D.CFG", 30},
    {9, 1, "", 0},
    {10, 1, "*** You have run Brax Volto 3D 1 times. ***", 43},
    {11, 1, "", 0},
    {12, 1, "CONTROLSearching for other players.", 35},
    {13, 1, "gamedefgamedefgamedefFound 0 warning(s), 0 error(s).", 52},
    {14, 1, "Code Size:35680 bytes (1203 labels).", 36},
    {15, 1, "", 0},
    {16, 1, "RTS Manager Started", 19},
    {17, 1, "    Adding BRAX.RTS.", 20},
    {18, 1, "Using .RTS file:BRAX.RTS", 24},
    {19, 1, "", 0},
    {20, 1, "Loading...Please Wait...", 24},
    {21, 1, "", 0},
    {22, 1, "", 0},
};

const std::vector<Placed> kStory{
    {1, 1, "                         Brax Volto 3D Registered BETA", 54},
    {2, 1, "", 0},
    {3, 1, "", 0},
    {4, 1, "               After Brax kills the Alien, he heads up to the ", 62},
    {5, 1, "            massive Space Station...", 36},
    {6, 1, "", 0},
    {7, 1, "            Once there he sees a giant Hamster named Vareza!", 60},
    {8, 1, "            You are the hamster in a ball rolling around in", 59},
    {9, 1, "            this room. ", 23},
    {10, 1, "                              Vareza ->", 39},
    {11, 1, "", 0},
    {12, 1, "            YOU control VAREZA to try to ROLL OVER  Brax Volto!", 63},
    {13, 1, "", 0},
    {14, 1, "            Controls:", 21},
    {15, 1, "            Left: A      Up: W        Right: D        Down: X", 61},
    {16, 1, "", 0},
    {17, 1, "            Watch out for Brax's powerful RPG and Pipe Bombs!", 61},
    {18, 1, "            He can get you in one shot!", 39},
    {19, 1, "", 0},
    {20, 1, "            Any time in the game, press T, then you can talk to", 63},
    {21, 1, "            Brax Volto himself! Brax has a temper though.", 57},
    {22, 1, "            There is a timer of 150, so you better get him fast", 63},
    {23, 1, "            or the space station will explode!   Good Luck, Vareza.", 67},
    {24, 1, "", 0},
    {25, 1, "              REMENDER: THIS IS JUST A BETA, THERE ARE BUGS.", 60},
    {26, 1, "", 0},
    {27, 1, "", 0},
    {28, 1, "    Press any key to continue...", 32},
    {29, 1, "", 0},
    {30, 1, "", 0},
};

struct Timed {
    double time;
    int row, col, colour;
    std::string text;
};

// Remembers the texts and tones with the virtual time of each.
struct Recorder : brax::Observer {
    brax::HeadlessHost* host = nullptr;
    std::vector<Timed> texts;
    std::vector<double> tone_times;
    std::vector<std::string> keys;
    std::vector<std::size_t> tones_at_mode;  // how many tones were queued at each mode switch
    void on_mode(int) override { tones_at_mode.push_back(tone_times.size()); }
    void on_text(int row, int col, int colour, std::string_view text) override {
        texts.push_back({host->now(), row, col, colour, std::string(text)});
    }
    void on_tone(int, int) override { tone_times.push_back(host->now()); }
    void on_key(std::string_view key) override { keys.emplace_back(key); }
    // The time the first text equal to `text` was written, or -1.
    double time_of(std::string_view text) const {
        for (const Timed& t : texts)
            if (t.text == text) return t.time;
        return -1;
    }
};

struct Opening : ::testing::Test {
    brax::HeadlessHost host;
    Recorder seen;
    brax::Machine m{host, &seen};
    Opening() { seen.host = &host; }
    const brax::Screen& screen() const { return m.screen; }
    brax::Rgb entry(int n) const { return m.screen.palette()[static_cast<std::size_t>(n)]; }
    // The picture of mode 13 after the three frame passes have drawn it.
    void frames() {
        m.screen.set_mode(13);
        for (int pass = 1; pass <= 3; ++pass) brax::frame_pass(m.screen, m.clock, pass);
    }
};

brax::Rgb rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

TEST_F(Opening, ConsoleShowsTheRedBarTheTitleAndTheWholeLog) {
    m.screen.set_mode(12);
    brax::start_up_console(m.screen, m.clock);
    expect_rows(screen(), kConsole);
    EXPECT_EQ(screen().cursor_row(), 22);
    EXPECT_EQ(screen().cursor_col(), 1);

    int title_ink = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int p = screen().pixel(x, y);
            const bool bar = x >= 1 && y >= 1 && y <= 40;
            const bool title = x >= 200 && x <= 455 && y >= 16 && y <= 31;
            if (title) {
                ASSERT_TRUE(p == 0 || p == 15) << x << "," << y;
                title_ink += p == 15;
            } else if (bar) {
                ASSERT_EQ(p, 4) << x << "," << y;
            } else if (y < 48) {
                ASSERT_EQ(p, 0) << x << "," << y;  // row 0, column 0 and the blank row 3
            }
        }
    }
    EXPECT_GT(title_ink, 200);  // 32 characters of lettering, not a blank strip
}

TEST_F(Opening, ConsolePausesThreeTimesForASecondEach) {
    m.screen.set_mode(12);
    brax::start_up_console(m.screen, m.clock);
    const double pause = 18 / 18.2;
    EXPECT_NEAR(seen.time_of("CONTROLSearching for other players."), pause, 1e-6);
    EXPECT_NEAR(seen.time_of("RTS Manager Started"), 2 * pause, 1e-6);
    EXPECT_NEAR(host.now(), 3 * pause, 1e-6);
}

TEST_F(Opening, FramePassOneNestsSixtyThreeFramesAroundABlackCentre) {
    m.screen.set_mode(13);
    brax::frame_pass(m.screen, m.clock, 1);
    struct Pixel {
        int x, y, colour;
    };
    // The left and top lines of step n lie n - 1 in; the right and bottom ones 321 - n and
    // 201 - n, so step 1's fall off the screen and the outer right and bottom frame is 2.
    // Later steps cross earlier ones in the corners.
    const Pixel table[] = {
        {0, 0, 1},      {0, 100, 1},   {0, 199, 1},    {1, 100, 2},    {62, 100, 63},
        {63, 100, 0},   {257, 100, 0}, {258, 100, 63}, {318, 100, 3},  {319, 100, 2},
        {160, 0, 1},    {160, 1, 2},   {160, 62, 63},  {160, 63, 0},   {160, 137, 0},
        {160, 138, 63}, {160, 198, 3}, {160, 199, 2},  {5, 10, 11},    {10, 5, 11},
        {319, 0, 2},    {319, 199, 2}, {62, 62, 63},   {258, 138, 63}, {30, 170, 31},
    };
    for (const Pixel& p : table) EXPECT_EQ(screen().pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool centre = x >= 63 && x <= 257 && y >= 63 && y <= 137;
            ASSERT_EQ(screen().pixel(x, y) == 0, centre) << x << "," << y;
        }
    }
    for (int n = 1; n <= 63; ++n) EXPECT_EQ(entry(n), rgb(n, 0, 64 - n)) << n;
    EXPECT_EQ(entry(0), rgb(0, 0, 0));
}

TEST_F(Opening, FramePassesTwoAndThreeOnlyRecolour) {
    m.screen.set_mode(13);
    brax::frame_pass(m.screen, m.clock, 1);
    const std::vector<std::uint8_t> picture(screen().pixels().begin(), screen().pixels().end());
    brax::frame_pass(m.screen, m.clock, 2);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), screen().pixels().begin()));
    for (int n = 1; n <= 63; ++n) EXPECT_EQ(entry(n), rgb(n, n, 0)) << n;
    brax::frame_pass(m.screen, m.clock, 3);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), screen().pixels().begin()));
    for (int n = 1; n <= 63; ++n) EXPECT_EQ(entry(n), rgb(64 - n, 64 - n, 0)) << n;
}

TEST_F(Opening, LogoPassesWriteTheLogoInTheLastStepsColourAndRampThePalette) {
    frames();
    struct Pass {
        int pass;
        brax::Rgb (*levels)(int n);
    };
    const Pass passes[] = {
        {4, [](int n) { return rgb(n, n, n); }},
        {5, [](int n) { return rgb(63 - n, 63 - n, 63); }},
        {6, [](int n) { return rgb(0, 0, 63 - n); }},
    };
    for (const Pass& p : passes) {
        brax::logo_pass(m.screen, m.clock, p.pass);
        for (int n = 1; n <= 63; ++n) EXPECT_EQ(entry(n), p.levels(n)) << p.pass << ": " << n;
        EXPECT_EQ(screen().text_row(13), full_row(15, "Gravmill", 40));
        int ink = 0;
        for (int y = 96; y <= 103; ++y) {
            for (int x = 112; x <= 175; ++x) {
                const int c = screen().pixel(x, y);
                ASSERT_TRUE(c == 0 || c == 63) << x << "," << y;
                ink += c == 63;
            }
        }
        EXPECT_GT(ink, 60);
    }
    EXPECT_EQ(entry(63), rgb(0, 0, 0));  // the logo is black at the end of the last pass
}

TEST_F(Opening, FadeCoversTheScreenInColourSixtyThreeNowBlack) {
    frames();
    brax::fade(m.screen, m.clock);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(screen().pixel(x, y), 63) << x << "," << y;
    for (int n = 1; n <= 63; ++n) EXPECT_EQ(entry(n), rgb(63 - n, 63 - n, 63 - n)) << n;
}

TEST_F(Opening, EveryAnimationStepTakesTheSameShortTime) {
    m.screen.set_mode(13);
    const double start = host.now();
    for (int pass = 1; pass <= 3; ++pass) brax::frame_pass(m.screen, m.clock, pass);
    const double frames_done = host.now();
    for (int pass = 4; pass <= 6; ++pass) brax::logo_pass(m.screen, m.clock, pass);
    brax::fade(m.screen, m.clock);
    const double step = (host.now() - start) / 441;
    EXPECT_GT(step, 0.004);
    EXPECT_LT(step, 0.02);
    EXPECT_NEAR(frames_done - start, 189 * step, 1e-6);
}

// Half way through pass 2 the outer frames have their new colours and the inner ones still
// have pass 1's: the sweep is on the screen, moving inward.
TEST_F(Opening, RecolouringSweepIsVisibleMidPass) {
    std::vector<brax::Rgb> seen_palette;
    m.screen.set_mode(13);
    brax::frame_pass(m.screen, m.clock, 1);
    const double pass_length = host.now();
    host.at_time(pass_length * 1.5, [&] {
        seen_palette.assign(screen().palette().begin(), screen().palette().begin() + 64);
    });
    brax::frame_pass(m.screen, m.clock, 2);
    ASSERT_EQ(seen_palette.size(), 64u);
    int k = 0;
    while (k < 63 && seen_palette[static_cast<std::size_t>(k + 1)] == rgb(k + 1, k + 1, 0)) ++k;
    EXPECT_GT(k, 20);
    EXPECT_LT(k, 43);
    for (int n = k + 1; n <= 63; ++n) {
        EXPECT_EQ(seen_palette[static_cast<std::size_t>(n)], rgb(n, 0, 64 - n)) << n;
    }
}

TEST_F(Opening, SecondTuneWaitsForRoomInTheQueue) {
    m.screen.set_mode(13);
    const double start = host.now();
    brax::start_tunes(m.screen, m.speaker);
    EXPECT_EQ(seen.tones_at_mode.back(), 20u);  // the first tune, then the switch to mode 12
    ASSERT_EQ(seen.tone_times.size(), 56u);     // and the second tune's 36
    // The first tune's 20 entries and 18 of the second fill the 38 places at once; the
    // rest of the second wait for room.
    EXPECT_DOUBLE_EQ(seen.tone_times[37], start);
    EXPECT_GT(seen.tone_times[38], start);
    EXPECT_NEAR(seen.tone_times[55] - start, 3.5, 0.3);
    EXPECT_DOUBLE_EQ(host.now(), seen.tone_times[55]);  // and returns once all are queued
    EXPECT_EQ(screen().mode(), 12);
    EXPECT_EQ(screen().palette(), brax::default_palette_16());
}

TEST_F(Opening, StoryScreenShowsTheStoryAndTheBallBesideVarezasName) {
    m.screen.set_mode(12);
    m.screen.set_text_color(7);
    brax::draw_story(m.screen);
    expect_rows(screen(), kStory);
    EXPECT_EQ(screen().cursor_row(), 29);
    EXPECT_EQ(screen().cursor_col(), 1);
    for (const Timed& t : seen.texts) {
        EXPECT_EQ(t.colour, t.row == 1 ? 4 : 15) << "row " << t.row;
    }
    struct Pixel {
        int x, y, colour;
    };
    const Pixel ball[] = {
        {340, 150, 1},  {360, 150, 1},  {350, 140, 1}, {350, 160, 1}, {343, 143, 1},
        {353, 148, 15}, {355, 148, 15}, {354, 148, 0}, {350, 150, 0}, {339, 150, 0},
    };
    for (const Pixel& p : ball) EXPECT_EQ(screen().pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // Nothing but the ring and the eyes in the picture's square: no text reaches it.
    int ring = 0;
    for (int y = 139; y <= 161; ++y) {
        for (int x = 339; x <= 361; ++x) {
            const int c = screen().pixel(x, y);
            ASSERT_TRUE(c == 0 || c == 1 || c == 15) << x << "," << y;
            ring += c == 1;
        }
    }
    EXPECT_GT(ring, 50);
}

TEST_F(Opening, ReturnsInModeTwelveOnABlankScreenWithTheStartingPositions) {
    host.key_at(20, brax::keys::function_key(1));  // a key without a character will do
    float ball_x = 99, ball_y = -4, enemy_y = 7, enemy_x = 123;
    brax::run_opening(m.screen, m.clock, m.speaker, ball_x, ball_y, enemy_y, enemy_x);
    EXPECT_EQ(ball_x, 15);
    EXPECT_EQ(ball_y, 15);
    EXPECT_EQ(enemy_y, 300);
    EXPECT_EQ(enemy_x, 300);
    EXPECT_EQ(screen().mode(), 12);
    EXPECT_EQ(screen().cursor_row(), 1);
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_EQ(screen().text_color(), 15);
    EXPECT_EQ(screen().palette(), brax::default_palette_16());
    for (std::uint8_t p : screen().pixels()) ASSERT_EQ(p, 0);
    EXPECT_TRUE(m.keyboard.empty());  // the key was read, and does not reach the game
    EXPECT_NEAR(host.now(), 20, 0.05);
    EXPECT_GE(seen.time_of("    Press any key to continue..."), 0);
}

// The key cuts the pause under way short, stays in the buffer through the rest of the
// opening and ends the story screen as soon as it is drawn.
TEST_F(Opening, KeyDuringTheConsoleCutsThePauseAndEndsTheStoryScreenAtOnce) {
    host.key_at(0.5, "k");
    float ball_x = 0, ball_y = 0, enemy_y = 0, enemy_x = 0;
    brax::run_opening(m.screen, m.clock, m.speaker, ball_x, ball_y, enemy_y, enemy_x);
    const double pause = 18 / 18.2;
    EXPECT_NEAR(seen.time_of("CONTROLSearching for other players."), 0.5, 1e-6);
    EXPECT_NEAR(seen.time_of("RTS Manager Started"), 0.5 + pause, 1e-6);
    const double story = seen.time_of("    Press any key to continue...");
    EXPECT_GT(story, 0.5 + 2 * pause + 3.4);  // the animation and the wait for the tune
    EXPECT_DOUBLE_EQ(host.now(), story);
    EXPECT_EQ(seen.keys, std::vector<std::string>{"k"});
}

TEST_F(Opening, ReplayInModeTwelveStartsOnAClearedScreen) {
    m.screen.set_mode(12);
    m.screen.fill_box(0, 0, 639, 479, 2);
    m.screen.set_cursor(14, 20);
    m.screen.print_line("Do you want to play Brax Volto 3D again?");
    host.at_time(2.9, [&] {  // during the last pause of the console
        expect_rows(screen(), kConsole);
        EXPECT_EQ(screen().pixel(0, 0), 0);
        EXPECT_EQ(screen().pixel(639, 479), 0);
    });
    host.key_at(30, " ");
    float ball_x = 0, ball_y = 0, enemy_y = 0, enemy_x = 0;
    brax::run_opening(m.screen, m.clock, m.speaker, ball_x, ball_y, enemy_y, enemy_x);
    EXPECT_EQ(screen().mode(), 12);
}

}  // namespace
