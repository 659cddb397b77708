// Player control and the catch: the key map, the room limits, quitting, idle polls, the tone.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "game/player.h"
#include "play_fixture.h"
#include "services/clock.h"

namespace brax {
namespace {

using test::Play;

// Enemy turns taken during a call, from the random draws it used (three per quiet turn).
int enemy_turns(std::uint32_t before, const Machine& m) {
    int draws = test::draws_between(before, m.random.state());
    EXPECT_EQ(draws % 3, 0);
    return draws / 3;
}

void run_turn(Play& p) {
    player_turn(p.m, p.obs, p.s.ball_x, p.s.ball_y, p.s.enemy_y, p.s.enemy_x, p.s.game_over);
}

struct StepCase {
    const char* key;
    float x, y;            // ball before
    float want_x, want_y;  // after the step and the limits
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.key << " from " << c.x << "," << c.y;
}

class BallStep : public testing::TestWithParam<StepCase> {};

TEST_P(BallStep, MovesTenThenKeepsTheBallInTheRoom) {
    const StepCase& c = GetParam();
    Play p;
    p.s.ball_x = c.x;
    p.s.ball_y = c.y;
    p.host.key_at(0, c.key);
    run_turn(p);
    EXPECT_EQ(p.s.ball_x, c.want_x);
    EXPECT_EQ(p.s.ball_y, c.want_y);
    EXPECT_EQ(p.s.game_over, 0.0f);
    ASSERT_EQ(p.obs.tones.size(), 1u);
    EXPECT_EQ(p.obs.tones[0], std::make_pair(70, 11));  // 0.5 ticks
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BallStep,
    testing::Values(StepCase{"a", 100, 100, 90, 100}, StepCase{"d", 100, 100, 110, 100},
                    StepCase{"w", 100, 100, 100, 90}, StepCase{"x", 100, 100, 100, 110},
                    // Against the walls: the step still ends the turn.
                    StepCase{"a", 15, 100, 15, 100}, StepCase{"w", 100, 15, 100, 15},
                    StepCase{"x", 100, 435, 100, 435}, StepCase{"x", 100, 426, 100, 435},
                    StepCase{"x", 100, 425, 100, 435},
                    // The right limit sets 548, not 549; from there the ball runs on 548, 538...
                    StepCase{"d", 545, 100, 548, 100}, StepCase{"d", 539, 100, 548, 100},
                    StepCase{"d", 538, 100, 548, 100}, StepCase{"d", 548, 100, 548, 100},
                    StepCase{"a", 548, 100, 538, 100},
                    // The left limit also moves 14 and below to 15; 15 itself stays.
                    StepCase{"a", 24, 100, 15, 100}, StepCase{"a", 25, 100, 15, 100},
                    StepCase{"a", 26, 100, 16, 100}, StepCase{"a", 18, 100, 15, 100},
                    // The top limit takes values below 15 only.
                    StepCase{"w", 100, 24, 100, 15}, StepCase{"w", 100, 25, 100, 15},
                    StepCase{"w", 100, 26, 100, 16}));

TEST(PlayerTurn, CapitalsAndOtherKeysAreIgnored) {
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    for (const char* k : {"A", "D", "W", "X", "T", "Q", "s", "aa"}) p.host.key_at(0, k);
    p.host.key_at(0, keys::left);
    p.host.key_at(0, keys::function_key(1));
    p.host.key_at(0, "d");
    run_turn(p);
    EXPECT_EQ(p.s.ball_x, 110.0f);
    EXPECT_EQ(p.s.ball_y, 100.0f);
    EXPECT_EQ(p.s.game_over, 0.0f);
    EXPECT_EQ(p.obs.count_text("Vareza:? "), 0);  // no exchange opened by "T"
    EXPECT_EQ(p.obs.tones.size(), 1u);
}

TEST(PlayerTurn, QuitSkipsTheLimitsOfItsPollButSoundsTheTone) {
    Play p;
    p.s.ball_x = 5;  // outside the room: only a poll that applies the limits moves it
    p.s.ball_y = 5;
    p.host.key_at(0, "q");
    run_turn(p);
    EXPECT_EQ(p.s.game_over, 1.0f);
    EXPECT_EQ(p.s.ball_x, 5.0f);
    EXPECT_EQ(p.s.ball_y, 5.0f);
    ASSERT_EQ(p.obs.tones.size(), 1u);
    EXPECT_EQ(p.obs.tones[0], std::make_pair(70, 11));

    // One idle poll before the quit applies them.
    Play q;
    q.s.ball_x = 5;
    q.s.ball_y = 5;
    q.host.at_pump[2] = "q";
    run_turn(q);
    EXPECT_EQ(q.s.ball_x, 15.0f);
    EXPECT_EQ(q.s.ball_y, 15.0f);
}

TEST(PlayerTurn, StepErasesTheBallAndDoesNotRedrawIt) {
    Play p;
    p.s.ball_x = 100;
    p.s.ball_y = 100;
    p.m.screen.draw_circle(100, 100, 10, 1);
    p.m.screen.plot(103, 98);
    p.m.screen.plot(105, 98);
    p.host.key_at(0, "a");
    run_turn(p);
    EXPECT_EQ(p.m.screen.pixel(110, 100), 0);
    EXPECT_EQ(p.m.screen.pixel(100, 90), 0);
    EXPECT_EQ(p.m.screen.pixel(103, 98), 0);
    EXPECT_EQ(p.m.screen.pixel(105, 98), 0);
    for (int x = 70; x < 120; ++x) EXPECT_EQ(p.m.screen.pixel(x, 100), 0) << x;
}

struct IdleCase {
    const char* key;
    std::uint64_t poll;  // the poll on which the key is there
    int extra_turns;
};

void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << c.key << " on poll " << c.poll;
}

class IdlePolls : public testing::TestWithParam<IdleCase> {};

TEST_P(IdlePolls, EnemyTakesAnExtraTurnEveryHundredAndFirstPoll) {
    const IdleCase& c = GetParam();
    Play p;  // ball (15, 15), enemy (300, 300): no weapon of three turns can reach the ball
    p.host.at_pump[c.poll] = c.key;
    std::uint32_t before = p.m.random.state();
    run_turn(p);
    EXPECT_EQ(enemy_turns(before, p.m), c.extra_turns);
    EXPECT_EQ(p.host.pumps, c.poll);
    EXPECT_EQ(p.obs.tones.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Polls, IdlePolls,
                         testing::Values(IdleCase{"a", 1, 0}, IdleCase{"a", 100, 0},
                                         IdleCase{"a", 101, 1}, IdleCase{"a", 102, 1},
                                         IdleCase{"a", 201, 1}, IdleCase{"a", 202, 2},
                                         IdleCase{"q", 101, 0}, IdleCase{"q", 202, 1},
                                         IdleCase{"q", 250, 2}, IdleCase{"x", 303, 3}));

TEST(PlayerTurn, IdlePollsArePacedSoTheExtraTurnComesAboutEveryHalfSecond) {
    Play p;
    p.host.at_pump[250] = "q";
    std::uint32_t before = p.m.random.state();
    run_turn(p);
    int turns = enemy_turns(before, p.m);
    ASSERT_EQ(turns, 2);
    // 249 paced polls and two enemy turns of about 0.1 s, perhaps with a weapon or two.
    EXPECT_GE(p.host.now(), 249 * 0.005 + 2 * 0.1 - 1e-9);
    EXPECT_LT(p.host.now(), 249 * 0.005 + 2 * 0.1 + 2 * 0.4 + 0.1);
}

TEST(PlayerTurn, TalkCountsAsOnePollAndTheTurnGoesOn) {
    // "t" and the line are waiting; poll k then comes at (k - 1) x 5 ms.
    for (auto [at, turns] : {std::pair{0.4925, 0}, std::pair{0.4975, 1}}) {
        Play p;
        p.host.key_at(0, "t");
        p.host.type_at(0, "hi\r");
        p.host.key_at(at, "w");
        std::uint32_t before = p.m.random.state();
        run_turn(p);
        // One draw for the reply, three for each extra enemy turn.
        EXPECT_EQ(test::draws_between(before, p.m.random.state()), 1 + 3 * turns) << at;
        EXPECT_EQ(p.obs.count_text("Brax Volto:"), 1);
        EXPECT_EQ(p.s.ball_y, 15.0f);
        EXPECT_EQ(p.obs.tones.size(), 1u);
    }
}

struct CatchCase {
    float dx, dy;  // ball centre relative to the enemy's corner
    bool caught;
};

void PrintTo(const CatchCase& c, std::ostream* os) {
    *os << "ball at +" << c.dx << ",+" << c.dy;
}

class Catch : public testing::TestWithParam<CatchCase> {};

TEST_P(Catch, BallWithinTwentyOfTheEnemysCornerWins) {
    const CatchCase& c = GetParam();
    Play p;
    p.s.ball_x = p.s.enemy_x + c.dx;
    p.s.ball_y = p.s.enemy_y + c.dy;
    check_catch(p.m.screen, p.m.clock, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                p.s.game_over);
    EXPECT_EQ(p.s.game_over, c.caught ? 1.0f : 0.0f);
    if (!c.caught) {
        EXPECT_TRUE(p.obs.texts.empty());
        EXPECT_EQ(p.host.now(), 0.0);
        return;
    }
    std::vector<std::string> lines = {"Vareza: Got you! HA HA, Wasted!", std::string(33, ' '),
                                      "Vareza: Brax Volto = ______ ",
                                      "Vareza: Yeah!!! Vareza Rulez."};
    EXPECT_EQ(p.obs.texts_at(28, 40), lines);
    EXPECT_EQ(test::text_at(p.m, 28, 40, 33), "Vareza: Yeah!!! Vareza Rulez.    ");
    // The red disc over the enemy, bounded by its own circle.
    EXPECT_EQ(p.m.screen.pixel(300, 300), 4);
    EXPECT_EQ(p.m.screen.pixel(319, 300), 4);
    EXPECT_EQ(p.m.screen.pixel(300, 281), 4);
    EXPECT_EQ(p.m.screen.pixel(322, 300), 0);
    EXPECT_NEAR(p.host.now(), 4 * pause_ticks(1) / kTicksPerSecond, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Distances, Catch,
                         testing::Values(CatchCase{20, 0, false}, CatchCase{12, 16, false},
                                         CatchCase{19, 0, true}, CatchCase{14, 14, true},
                                         CatchCase{16, 21, false}, CatchCase{-19, 0, true},
                                         CatchCase{0, -20, false}, CatchCase{0, 0, true}));

TEST(CheckCatch, KeyCutsAPauseShortAndStaysPending) {
    Play p;
    p.s.ball_x = 305;
    p.s.ball_y = 300;
    p.host.key_at(0.5, "a");
    check_catch(p.m.screen, p.m.clock, p.s.enemy_y, p.s.enemy_x, p.s.ball_x, p.s.ball_y,
                p.s.game_over);
    EXPECT_EQ(p.s.game_over, 1.0f);
    // The first pause ends at 0.5 s; the three after it run in full.
    EXPECT_NEAR(p.host.now(), 0.5 + 3 * pause_ticks(1) / kTicksPerSecond, 1e-6);
    EXPECT_EQ(p.obs.texts_at(28, 40).back(), "Vareza: Yeah!!! Vareza Rulez.");
    EXPECT_EQ(p.m.keyboard.poll_key(), "a");
}

}  // namespace
}  // namespace brax
