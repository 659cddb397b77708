// The weapons: the rocket's hit window and erase line, the bomb's reach and timing, the kill.
#include <gtest/gtest.h>

#include <ostream>

#include "game/enemy.h"
#include "play_fixture.h"
#include "services/clock.h"

namespace brax {
namespace {

using test::Play;

// Each test places the enemy and the ball, fires one weapon or calls the kill directly, then
// checks pixels, recorded texts, the game-over flag and the time passed on the host's clock.
// Expected times are built from counts, frames and pauses, so they pin down how many steps a
// weapon took as well as its result. Hooks on shown text and on set times look at the screen
// midway, since much of what is drawn is erased before the call returns.
constexpr int kEx = 200, kEy = 200;  // the enemy's corner in these tests
constexpr int kRow = kEy + 7;        // the rocket's row

// The hits run from dx 11 to 159 and from dy -2 to 16; the values just outside, 10, 160, -3 and
// 17, miss, so the limits themselves are excluded.
struct RocketCase {
    int dx, dy;  // ball relative to the enemy's corner
    bool hit;
};

void PrintTo(const RocketCase& c, std::ostream* os) {
    *os << "ball at " << c.dx << "," << c.dy;
}

class Rocket : public testing::TestWithParam<RocketCase> {};

std::vector<int> rocket_row(const Screen& screen) {
    std::vector<int> row;
    for (int x = 0; x < 640; ++x) row.push_back(screen.pixel(x, kRow));
    return row;
}

// Looks for colour 5, the rocket's, across the whole row and not just the flight, so a stray pixel
// anywhere on it counts.
bool any_magenta(const Screen& screen) {
    for (int x = 0; x < 640; ++x) {
        if (screen.pixel(x, kRow) == 5) return true;
    }
    return false;
}

TEST_P(Rocket, HitsInsideItsOpenWindowAndErasesOnePixelWider) {
    const RocketCase& c = GetParam();
    Play p;
    p.s.enemy_x = kEx;
    p.s.enemy_y = kEy;
    p.s.ball_x = static_cast<float>(kEx + c.dx);
    p.s.ball_y = static_cast<float>(kEy + c.dy);
    // Erasing leaves colour 0, the same as an empty screen, so the green line is what makes the
    // ends of the erased stretch visible. It reaches x 330, past the longest erase, which ends at
    // 310.
    p.m.screen.draw_line(kEx - 20, kRow, kEx + 130, kRow, 2);  // green under the flight
    // Stays empty if the gloating line is never shown; the size check further down then stops the
    // test before it indexes the row.
    std::vector<int> seen;
    double seen_at = -1;
    p.obs.on_text_hook = [&](const test::Shown& t) {
        if (t.text != "Brax Volto: Haha...What a mess!") return;
        seen = rocket_row(p.m.screen);
        seen_at = p.host.now();
    };
    fire_rocket(p.m.screen, p.m.clock, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                p.s.game_over);
    using Used = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(p.obs.weapons, (Used{{"rocket", c.hit}}));
    EXPECT_EQ(p.s.game_over, c.hit ? 1.0f : 0.0f);
    EXPECT_FALSE(any_magenta(p.m.screen));  // nothing of the rocket is left

    // Tests come with the tip advanced to 14 + k: the k-th test hits when dx < 64 + k.
    int tests = c.hit ? std::max(1, c.dx - 63) : 96;
    // With dx 100 the first k with 100 < 64 + k is 37, so the erase ends at 200 + 14 + 37 = 251. A
    // miss goes through 96 tests and ends at 310.
    int erase_end = kEx + 14 + tests;
    if (c.hit) {
        // In view while the enemy gloats, where the red burst over the ball does not cover it.
        ASSERT_EQ(seen.size(), 640u);
        for (int x = kEx + 10; x <= kEx + 13 + tests; ++x) {
            EXPECT_TRUE(seen[x] == 5 || seen[x] == 4) << x;
        }
        EXPECT_NE(seen[kEx + 9], 5);
        EXPECT_NE(seen[kEx + 14 + tests], 5);
        if (c.dx == 100) {
            // Here the burst is centred on x 300, well clear of the rocket's last pixel at 250, so
            // that pixel must be the rocket's own colour.
            EXPECT_EQ(seen[kEx + 50], 5);
        }
        // The first line of the kill comes with no pause after the flight, so its time counts the
        // tests made: 37 delays of 800 counts for dx 100.
        EXPECT_NEAR(seen_at, tests * 800 * kCountSeconds, 1e-4);
    } else {
        EXPECT_NEAR(p.host.now(), 96 * 800 * kCountSeconds, 1e-4);
    }
    // On a hit the burst can lie over this stretch, as with dx 20, yet it must read 0: the erase
    // comes after the kill.
    for (int x = kEx + 9; x <= erase_end; ++x) EXPECT_EQ(p.m.screen.pixel(x, kRow), 0) << x;
    EXPECT_NE(p.m.screen.pixel(kEx + 8, kRow), 0);
    EXPECT_NE(p.m.screen.pixel(erase_end + 1, kRow), 0);
}

INSTANTIATE_TEST_SUITE_P(Window, Rocket,
                         testing::Values(RocketCase{20, 7, true}, RocketCase{100, 7, true},
                                         RocketCase{11, 7, true}, RocketCase{64, 7, true},
                                         RocketCase{65, 7, true}, RocketCase{159, 7, true},
                                         RocketCase{50, -2, true}, RocketCase{50, 16, true},
                                         RocketCase{10, 7, false}, RocketCase{160, 7, false},
                                         RocketCase{50, -3, false}, RocketCase{50, 17, false},
                                         RocketCase{-40, 7, false}));

TEST(Rocket, RunsOffTheRightEdgeOfTheScreen) {
    Play p;
    // From 535 a full flight ends its erase at 535 + 14 + 96 = 645, beyond the last column, 639.
    // The ball is far off, so nothing cuts the flight short.
    p.s.enemy_x = 535;
    p.s.enemy_y = 300;
    p.s.ball_x = 15;
    p.s.ball_y = 15;
    fire_rocket(p.m.screen, p.m.clock, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                p.s.game_over);
    EXPECT_EQ(p.m.screen.pixel(639, 307), 0);
    EXPECT_EQ(p.s.game_over, 0.0f);
}

struct BombCase {
    float dx, dy;
    bool hit;
};

void PrintTo(const BombCase& c, std::ostream* os) {
    *os << "ball at " << c.dx << "," << c.dy;
}

class Bomb : public testing::TestWithParam<BombCase> {};

TEST_P(Bomb, KillsWithinSixtyOfThePointAboveTheEnemy) {
    const BombCase& c = GetParam();
    Play p;
    p.s.enemy_x = kEx;
    p.s.enemy_y = kEy;
    p.s.ball_x = kEx + c.dx;
    p.s.ball_y = kEy + c.dy;
    throw_pipe_bomb(p.m.screen, p.m.clock, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                    p.s.game_over);
    using Used = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(p.obs.weapons, (Used{{"bomb", c.hit}}));
    EXPECT_EQ(p.s.game_over, c.hit ? 1.0f : 0.0f);
    EXPECT_EQ(p.obs.count_text("Brax Volto: Peice of cake!"), c.hit ? 1 : 0);
}

// Distance is taken from the point 35 above the enemy's corner and must be under 60. The offset
// 36, 13 lies 36 across and 48 down from it, exactly 60, and misses; 36, 12 gives about 59.2 and
// hits.
INSTANTIATE_TEST_SUITE_P(Reach, Bomb,
                         testing::Values(BombCase{36, 13, false}, BombCase{36, 12, true},
                                         BombCase{0, -35, true}, BombCase{60, -35, false},
                                         BombCase{59.9f, -35, true}, BombCase{0, 25, false},
                                         BombCase{-59, -35, true}));

TEST(Bomb, EachGreyBoxStaysAFrameThenTheBlastStays) {
    Play p;
    p.s.enemy_x = kEx;
    p.s.enemy_y = kEy;
    // Far out of reach, so no kill adds its pauses to the two frames being timed.
    p.s.ball_x = 500;
    p.s.ball_y = 400;
    const double frame = 1.0 / 60.0;
    std::vector<int> low, high;  // the boxes' colours at each look
    auto look = [&] {
        // This point is in the first box and about 24 from the blast's centre, so it stays 0 once
        // that box is erased.
        low.push_back(p.m.screen.pixel(kEx - 2, kEy - 16));
        high.push_back(p.m.screen.pixel(kEx + 2, kEy - 34));
    };
    for (double t : {0.9 * frame, 1.1 * frame, 1.9 * frame}) p.host.at_time(t, look);
    throw_pipe_bomb(p.m.screen, p.m.clock, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                    p.s.game_over);
    // A fourth look, after the throw. Only the low point is checked for it, because the high one
    // lies within the blast's radius.
    look();
    EXPECT_EQ(low, (std::vector<int>{7, 0, 0, 0}));
    EXPECT_EQ(high[0], 0);
    EXPECT_EQ(high[1], 7);
    EXPECT_EQ(high[2], 7);
    EXPECT_NEAR(p.host.now(), 2 * frame, 1e-6);
    // The blast: yellow rings around (enemy_x - 3, enemy_y - 40), out to radius 19.
    EXPECT_EQ(p.m.screen.pixel(kEx - 3 + 19, kEy - 40), 14);
    EXPECT_EQ(p.m.screen.pixel(kEx - 3, kEy - 40 - 10), 14);
    EXPECT_EQ(p.m.screen.pixel(kEx - 3 + 20, kEy - 40), 0);
}

TEST(Bomb, KillWaitsASecondBeforeTheBurst) {
    Play p;
    p.s.enemy_x = kEx;
    p.s.enemy_y = kEy;
    p.s.ball_x = kEx;
    p.s.ball_y = kEy;
    double burst_at = -1;
    p.obs.on_text_hook = [&](const test::Shown& t) {
        // Keeps only the first text's time; later lines must not overwrite it.
        if (burst_at < 0) burst_at = p.host.now();
        (void)t;
    };
    throw_pipe_bomb(p.m.screen, p.m.clock, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                    p.s.game_over);
    EXPECT_NEAR(burst_at, 2.0 / 60.0 + pause_ticks(1) / kTicksPerSecond, 1e-6);
}

TEST(KillBall, RedBurstOverTheBallTwoLinesAndGameOver) {
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    // A blue ring for the burst to cover: the points 10 to either side of the centre lie on it and
    // must turn red.
    p.m.screen.draw_circle(100, 100, 10, 1);
    kill_ball(p.m.screen, p.m.clock, p.s.ball_x, p.s.ball_y, p.s.game_over);
    EXPECT_EQ(p.s.game_over, 1.0f);
    for (int dx : {-19, -10, 0, 10, 19}) EXPECT_EQ(p.m.screen.pixel(100 + dx, 100), 4) << dx;
    // The first line has 31 characters and the last 26, so the 33 spaces between them keep the
    // longer line's tail from showing.
    EXPECT_EQ(p.m.screen.pixel(121, 100), 0);
    std::vector<std::string> lines = {"Brax Volto: Haha...What a mess!", std::string(33, ' '),
                                      "Brax Volto: Peice of cake!"};
    EXPECT_EQ(p.obs.texts_at(28, 2), lines);
    EXPECT_EQ(test::text_at(p.m, 28, 2, 33), "Brax Volto: Peice of cake!       ");
    EXPECT_NEAR(p.host.now(), 2 * pause_ticks(1) / kTicksPerSecond, 1e-6);
}

}  // namespace
}  // namespace brax
