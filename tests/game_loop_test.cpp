// The game loop: the countdown, the obstacle zones and their cost, the time-out sequence.
#include <gtest/gtest.h>

#include <ostream>

#include "game/game_loop.h"
#include "play_fixture.h"
#include "services/clock.h"
#include "services/number_format.h"

namespace brax {
namespace {

using test::Play;

// A start state under which the enemy's weapons, fired now and then, never reach a ball
// kept on the left wall at (15, 240) in a whole game of 150 passes.
constexpr std::uint32_t kHarmlessGame = 0x050000;

// One "a" every quarter second: each pass is one step against the left wall.
void step_left_every_quarter_second(Play& p, int steps) {
    for (int i = 0; i < steps; ++i) p.host.key_at(0.25 * i, "a");
}

TEST(GameLoop, CountsDown150To1AndTimesOutInPass150) {
    Play p;
    p.s.ball_y = 240;
    p.m.random.set_state(kHarmlessGame);
    step_left_every_quarter_second(p, 160);
    game_loop(p.m, p.obs, p.s);

    EXPECT_FALSE(p.obs.weapons.empty());  // the enemy fires, and misses
    for (const auto& [kind, hit] : p.obs.weapons) ASSERT_FALSE(hit) << kind;
    ASSERT_EQ(p.obs.passes.size(), 150u);
    std::vector<std::string> shown = p.obs.texts_at(11, 72);
    ASSERT_EQ(shown.size(), 150u);
    for (int n = 1; n <= 150; ++n) {
        EXPECT_EQ(p.obs.passes[n - 1].n, n);
        EXPECT_EQ(p.obs.passes[n - 1].s.time_left, static_cast<float>(150 - n));
        EXPECT_EQ(p.obs.passes[n - 1].s.game_over, n == 150 ? 1.0f : 0.0f);
        EXPECT_EQ(shown[n - 1], format_number(static_cast<float>(151 - n)));
    }
    // The time-out comes after the last count shown, and its message last of all.
    EXPECT_EQ(p.obs.modes, (std::vector<int>{12, 13, 12}));
    ASSERT_EQ(p.obs.texts.back().text, "You ran out of time and the space station blew up...");
    EXPECT_EQ(p.obs.texts.back().row, 12);
    EXPECT_EQ(p.obs.texts.back().col, 15);
    EXPECT_EQ(p.obs.texts.back().colour, 14);
    EXPECT_EQ(p.m.screen.text_color(), 15);
    EXPECT_EQ(p.s.time_left, 0.0f);
    EXPECT_EQ(p.s.game_over, 1.0f);
}

TEST(GameLoop, TimeAndCountAppearOnlyWhenTheFirstPassReachesThem) {
    Play p;
    std::string during_first_pass;
    p.host.at_time(0.5, [&] {
        during_first_pass = test::text_at(p.m, 10, 72, 5) + test::text_at(p.m, 11, 72, 5);
    });
    p.host.key_at(1.0, "q");
    game_loop(p.m, p.obs, p.s);
    EXPECT_EQ(during_first_pass, std::string(10, ' '));
    EXPECT_EQ(test::text_at(p.m, 10, 72, 5), "Time:");
    EXPECT_EQ(test::text_at(p.m, 11, 72, 5), " 150 ");
    EXPECT_EQ(p.obs.passes.size(), 1u);
}

TEST(GameLoop, FirstPassBlanksTheGreetingAndDrawsTheBall) {
    Play p;
    p.m.screen.set_cursor(28, 2);
    p.m.screen.print_line("Brax Volto: Come get some!");
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    p.host.key_at(0, "q");
    game_loop(p.m, p.obs, p.s);
    EXPECT_EQ(test::text_at(p.m, 28, 1, 40), std::string(40, ' '));
    EXPECT_EQ(p.m.screen.pixel(110, 100), 1);  // the ball stays drawn after a quit
    EXPECT_EQ(p.m.screen.pixel(103, 98), 15);
    EXPECT_EQ(p.m.screen.pixel(105, 98), 15);
}

struct HitCase {
    float start;    // time_left when the pass begins
    int blocks;     // blocks whose zones hold the ball
    float shown;    // the count shown in that pass
    bool time_out;  // whether the pass ends in the time-out
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.blocks << " blocks from " << c.start;
}

class Hits : public testing::TestWithParam<HitCase> {};

TEST_P(Hits, EachZoneCostsFiveWithItsOwnFlashBeforeTheCountIsShown) {
    const HitCase& c = GetParam();
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    p.s.time_left = c.start;
    for (int k = 0; k < c.blocks; ++k)
        p.s.obstacles[k] = {100.0f + 2.0f * static_cast<float>(k), 95.0f};
    p.host.key_at(0, "q");
    game_loop(p.m, p.obs, p.s);
    ASSERT_EQ(p.obs.passes.size(), 1u);
    EXPECT_EQ(p.obs.count_text("WALL!"), c.blocks);
    EXPECT_EQ(p.obs.texts_at(11, 72), (std::vector<std::string>{format_number(c.shown)}));
    EXPECT_EQ(p.s.time_left, c.shown - 1.0f);
    EXPECT_EQ(p.obs.count_text("You ran out of time and the space station blew up..."),
              c.time_out ? 1 : 0);
    EXPECT_EQ(p.s.game_over, 1.0f);
    EXPECT_EQ(test::text_at(p.m, 8, 72, 5), "     ");
}

INSTANTIATE_TEST_SUITE_P(Countdown, Hits,
                         testing::Values(HitCase{150, 0, 150, false}, HitCase{150, 1, 145, false},
                                         HitCase{150, 2, 140, false}, HitCase{3, 1, -2, true},
                                         HitCase{6, 1, 1, true}, HitCase{7, 1, 2, false},
                                         HitCase{11, 2, 1, true}, HitCase{12, 2, 2, false},
                                         HitCase{1, 0, 1, true}, HitCase{2, 0, 2, false}));

TEST(GameLoop, TwoZonesMeanTwoOneSecondPauses) {
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    p.s.obstacles[3] = {100, 95};
    p.s.obstacles[7] = {98, 110};
    p.host.key_at(0, "q");
    game_loop(p.m, p.obs, p.s);
    EXPECT_EQ(p.s.time_left, 139.0f);
    // One enemy turn of 0.1 s, perhaps a weapon, then the two pauses.
    double pauses = 2 * pause_ticks(1) / kTicksPerSecond;
    EXPECT_GE(p.host.now(), 0.1 + pauses - 1e-6);
    EXPECT_LT(p.host.now(), 0.1 + 0.5 + pauses);
}

struct ZoneCase {
    float dx, dy;  // ball relative to the block's corner
    bool hit;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << "ball at " << c.dx << "," << c.dy;
}

class Zone : public testing::TestWithParam<ZoneCase> {};

TEST_P(Zone, IsOpenOnEverySide) {
    const ZoneCase& c = GetParam();
    Play p;
    p.s.obstacles[0] = {100.5f, 100.25f};
    p.s.ball_x = 100.5f + c.dx;
    p.s.ball_y = 100.25f + c.dy;
    p.host.key_at(0, "q");
    game_loop(p.m, p.obs, p.s);
    EXPECT_EQ(p.obs.count_text("WALL!"), c.hit ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, Zone,
                         testing::Values(ZoneCase{10, 0, false}, ZoneCase{-15, 0, false},
                                         ZoneCase{0, 20, false}, ZoneCase{0, -20, false},
                                         ZoneCase{9.5f, 0, true}, ZoneCase{-14.5f, 0, true},
                                         ZoneCase{0, 19.75f, true}, ZoneCase{0, -19.75f, true},
                                         ZoneCase{9.5f, 19.75f, true}, ZoneCase{9.5f, 20, false}));

TEST(GameLoop, BallInAZoneCostsAgainOnEveryPass) {
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    p.s.obstacles[0] = {95, 95};
    // Steps up and down stay inside the zone (y from 75 to 115).
    p.host.key_at(0, "w");
    p.host.key_at(2, "x");
    p.host.key_at(4, "q");
    game_loop(p.m, p.obs, p.s);
    EXPECT_EQ(p.obs.count_text("WALL!"), 3);
    EXPECT_EQ(p.s.time_left, 150.0f - 3 * 6);
}

TEST(TimeOut, CirclesFadeAndMessageInOrderAndPace) {
    Play p;
    p.m.screen.fill_box(0, 0, 639, 479, 2);
    int circle_pixel = -1, not_yet = -1, fade_pixel = -1, fade_mode = -1;
    Rgb fade_grey;
    p.host.at_time(1.49, [&] {
        circle_pixel = p.m.screen.pixel(340, 200);  // radius 100
        not_yet = p.m.screen.pixel(539, 200);       // radius 299, still to come
    });
    // Ten steps into the fade: palette index 11 at grey 52 fills the screen.
    p.host.at_time(1.5 + 10.5 * 0.016, [&] {
        fade_mode = p.m.screen.mode();
        fade_pixel = p.m.screen.pixel(100, 100);
        fade_grey = p.m.screen.palette()[11];
    });
    float game_over = 0;
    time_out(p.m.screen, p.m.clock, game_over);
    EXPECT_EQ(circle_pixel, 4);
    EXPECT_EQ(not_yet, 2);
    EXPECT_EQ(fade_mode, 13);
    EXPECT_EQ(fade_pixel, 11);
    EXPECT_EQ(fade_grey, (Rgb{52, 52, 52}));
    EXPECT_EQ(p.m.screen.mode(), 12);
    EXPECT_EQ(test::text_at(p.m, 12, 15, 52),
              "You ran out of time and the space station blew up...");
    EXPECT_EQ(game_over, 1.0f);
    EXPECT_EQ(p.m.screen.text_color(), 15);
    EXPECT_NEAR(p.host.now(), 300 * 0.005 + 63 * 0.016 + pause_ticks(2) / kTicksPerSecond, 1e-3);
}

}  // namespace
}  // namespace brax
