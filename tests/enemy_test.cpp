// The enemy's turn: the step and its limits, the picture, the border, the draws, the pace.
#include <gtest/gtest.h>

#include <ostream>

#include "game/enemy.h"
#include "play_fixture.h"

namespace brax {
namespace {

using test::Play;

void run_turn(Play& p) {
    enemy_turn(p.m.screen, p.m.clock, p.m.random, p.obs, p.s.enemy_y, p.s.enemy_x, p.s.ball_x,
               p.s.ball_y, p.s.game_over);
}

struct LimitCase {
    float x, y;
    int d;  // 1 up, 2 down, 3 left, 4 right; 5 (one state in 2^24) no step
    float want_x, want_y;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << "(" << c.x << "," << c.y << ") d=" << c.d;
}

class EnemyStep : public testing::TestWithParam<LimitCase> {};

TEST_P(EnemyStep, WalksThirtyAndStaysInTheRoom) {
    const LimitCase& c = GetParam();
    Play p;
    p.s.enemy_x = c.x;
    p.s.enemy_y = c.y;
    p.s.ball_x = 300;  // out of the way; this turn fires nothing anyway
    p.s.ball_y = 15;
    const std::uint32_t state =
        test::state_where([&](Random& r) { return test::quiet_turn(r, c.d); });
    Random check;
    check.set_state(state);
    ASSERT_TRUE(test::quiet_turn(check, c.d)) << "no state draws " << c.d;
    p.m.random.set_state(state);
    run_turn(p);
    EXPECT_EQ(p.s.enemy_x, c.want_x);
    EXPECT_EQ(p.s.enemy_y, c.want_y);
    EXPECT_EQ(p.s.game_over, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EnemyStep,
    testing::Values(LimitCase{300, 300, 1, 300, 270}, LimitCase{300, 300, 2, 300, 330},
                    LimitCase{300, 300, 3, 270, 300}, LimitCase{300, 300, 4, 330, 300},
                    // Top: below 15 only.
                    LimitCase{300, 15, 1, 300, 15}, LimitCase{300, 45, 1, 300, 15},
                    LimitCase{300, 46, 1, 300, 16},
                    // Bottom: 433 and more become 432.
                    LimitCase{300, 402, 2, 300, 432}, LimitCase{300, 403, 2, 300, 432},
                    LimitCase{300, 405, 2, 300, 432}, LimitCase{300, 420, 2, 300, 432},
                    LimitCase{300, 401, 2, 300, 431},
                    // Right: 536 and more become 535.
                    LimitCase{505, 300, 4, 535, 300}, LimitCase{506, 300, 4, 535, 300},
                    LimitCase{525, 300, 4, 535, 300}, LimitCase{504, 300, 4, 534, 300},
                    // Left: 16 and less become 15.
                    LimitCase{46, 300, 3, 15, 300}, LimitCase{47, 300, 3, 17, 300},
                    LimitCase{30, 300, 3, 15, 300}, LimitCase{45, 300, 3, 15, 300},
                    // Out of the room on entry: pulled in whatever the direction.
                    LimitCase{300, 0, 3, 270, 15}, LimitCase{600, 500, 1, 535, 432},
                    // A 5 moves nothing; the limits still hold.
                    LimitCase{300, 300, 5, 300, 300}, LimitCase{600, 0, 5, 535, 15}));

TEST(EnemyTurn, DrawsThePictureOverWhateverLiesThere) {
    Play p;
    p.m.random.set_state(test::state_where([](Random& r) { return test::quiet_turn(r, 2); }));
    p.m.screen.fill_box(290, 320, 330, 360, 2);  // green under the new place (300, 330)
    run_turn(p);
    const int x = 300, y = 330;
    auto at = [&](int dx, int dy) { return p.m.screen.pixel(x + dx, y + dy); };
    EXPECT_EQ(at(0, 0), 0);    // black background replaces the green
    EXPECT_EQ(at(16, 21), 0);  // bottom-right corner: no box reaches it
    EXPECT_EQ(at(6, 0), 6);    // head
    EXPECT_EQ(at(11, 3), 6);
    EXPECT_EQ(at(1, 5), 6);                                          // left arm
    EXPECT_EQ(at(15, 11), 6);                                        // right arm
    EXPECT_EQ(at(8, 4), 4);                                          // body
    EXPECT_EQ(at(4, 21), 1);                                         // left leg
    EXPECT_EQ(at(13, 21), 1);                                        // right leg
    EXPECT_EQ(at(8, 21), 0);                                         // between the legs
    EXPECT_EQ(at(8, 11), 1);                                         // hips below the launcher
    for (int dx = 4; dx <= 16; ++dx) EXPECT_EQ(at(dx, 7), 3) << dx;  // launcher's top row
    EXPECT_EQ(at(3, 7), 6);
    EXPECT_EQ(p.m.screen.pixel(x + 17, y + 7), 2);  // the picture is 17 wide
    EXPECT_EQ(p.m.screen.pixel(x + 8, y + 22), 2);  // and 22 tall
}

TEST(EnemyTurn, BlanksTheDrawingAreaRedrawsTheBorderAndErasesTheLastBlast) {
    Play p;
    p.m.random.set_state(test::state_where([](Random& r) { return test::quiet_turn(r, 3); }));
    p.m.screen.fill_box(0, 0, 30, 30, 2);
    // A pixel of last turn's blast, on the circle of radius 10 around (297, 260).
    p.m.screen.plot(307, 260, 14);
    run_turn(p);
    for (int x = 2; x <= 17; ++x) {
        for (int y = 2; y <= 22; ++y) ASSERT_EQ(p.m.screen.pixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(p.m.screen.pixel(18, 18), 2);
    EXPECT_EQ(p.m.screen.pixel(1, 1), 4);
    EXPECT_EQ(p.m.screen.pixel(560, 456), 4);
    EXPECT_EQ(p.m.screen.pixel(560, 200), 4);
    EXPECT_EQ(p.m.screen.pixel(200, 456), 4);
    EXPECT_EQ(p.m.screen.pixel(1, 300), 4);
    EXPECT_EQ(p.m.screen.pixel(200, 1), 4);
    EXPECT_EQ(p.m.screen.pixel(307, 260), 0);
}

TEST(EnemyTurn, QuietTurnUsesThreeDrawsAndTakesATenthOfASecond) {
    Play p;
    std::uint32_t state = test::state_where([](Random& r) { return test::quiet_turn(r, 4); });
    p.m.random.set_state(state);
    run_turn(p);
    EXPECT_EQ(test::draws_between(state, p.m.random.state()), 3);
    EXPECT_TRUE(p.obs.weapons.empty());
    EXPECT_NEAR(p.host.now(), 20000 * kCountSeconds, 1e-4);
}

struct WeaponCase {
    int rocket_draw, bomb_draw;
    std::vector<std::pair<std::string, bool>> used;
};

TEST(EnemyTurn, RocketOnOneAndBombOnFiveEachOfNine) {
    const WeaponCase cases[] = {
        {1, 4, {{"rocket", false}}},
        {2, 5, {{"bomb", false}}},
        {1, 5, {{"rocket", false}, {"bomb", false}}},
        {9, 1, {}},
        {5, 9, {}},
    };
    for (const WeaponCase& c : cases) {
        Play p;
        p.s.ball_x = 15;  // the far corner: neither weapon reaches it from about (300, 300)
        p.s.ball_y = 15;
        p.m.random.set_state(test::state_where([&](Random& r) {
            return random_int(r, 4) == 1 && random_int(r, 9) == c.rocket_draw &&
                   random_int(r, 9) == c.bomb_draw;
        }));
        run_turn(p);
        EXPECT_EQ(p.obs.weapons, c.used) << c.rocket_draw << " " << c.bomb_draw;
        EXPECT_EQ(p.s.game_over, 0.0f);
    }
}

TEST(EnemyTurn, RocketAndBombBothKillingShowTheLinesTwice) {
    Play p;
    // The enemy goes up to (300, 270); the ball beside its launcher is in reach of both.
    p.s.ball_x = 320;
    p.s.ball_y = 277;
    p.m.random.set_state(test::state_where([](Random& r) {
        return random_int(r, 4) == 1 && random_int(r, 9) == 1 && random_int(r, 9) == 5;
    }));
    run_turn(p);
    using Used = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(p.obs.weapons, (Used{{"rocket", true}, {"bomb", true}}));
    EXPECT_EQ(p.obs.count_text("Brax Volto: Haha...What a mess!"), 2);
    EXPECT_EQ(p.obs.count_text("Brax Volto: Peice of cake!"), 2);
    EXPECT_EQ(p.s.game_over, 1.0f);
    EXPECT_EQ(p.s.enemy_y, 270.0f);
}

}  // namespace
}  // namespace brax
