// Player control: the key map, the room limits for the ball, the idle player's extra enemy turns.
#include "game/player.h"

#include <string>

#include "game/enemy.h"
#include "game/layout.h"
#include "game/talk.h"

namespace brax {
namespace {

// The poll loop had no pause of its own; each poll that does not end the turn lets this much
// real time pass, so an idle player sees the enemy's extra turn about twice a second.
constexpr double kPollSeconds = 0.005;
// The enemy takes an extra turn on the 101st poll of an idle count.
constexpr float kPollsPerExtraTurn = 100.0f;

// The limits are not symmetric: the right and bottom tests set 548 and 435, one below the
// value they test for, so a ball on the 545 column steps right to 548.
void keep_in_room(float& ball_x, float& ball_y) {
    if (ball_y < 15.0f) ball_y = 15.0f;
    if (ball_x >= 549.0f) ball_x = 548.0f;
    if (ball_y >= 436.0f) ball_y = 435.0f;
    if (ball_x <= 14.0f) ball_x = 15.0f;
}

// A movement key: returns true when `key` was one of "a", "d", "w", "x" and the ball stepped.
bool step_ball(Screen& screen, const std::string& key, float& ball_x, float& ball_y) {
    float dx = 0.0f, dy = 0.0f;
    if (key == "a") {
        dx = -10.0f;
    } else if (key == "d") {
        dx = 10.0f;
    } else if (key == "w") {
        dy = -10.0f;
    } else if (key == "x") {
        dy = 10.0f;
    } else {
        return false;
    }
    draw_ball(screen, ball_x, ball_y, 0);
    ball_x += dx;
    ball_y += dy;
    return true;
}

}  // namespace

void player_turn(Machine& m, GameEvents& events, float& ball_x, float& ball_y, float& enemy_y,
                 float& enemy_x, float& game_over) {
    float idle_polls = 0.0f;
    float moved = 0.0f;
    for (;;) {
        std::string key = m.keyboard.poll_key();
        if (step_ball(m.screen, key, ball_x, ball_y)) {
            moved = 1.0f;
        } else if (key == "t") {
            talk_exchange(m);
        }
        if (key == "q") {
            // Quitting skips the limits and the idle count of this poll.
            game_over = 1.0f;
            break;
        }
        keep_in_room(ball_x, ball_y);
        idle_polls += 1.0f;
        if (idle_polls > kPollsPerExtraTurn) {
            clear_enemy(m.screen, enemy_y, enemy_x);
            enemy_turn(m.screen, m.clock, m.random, events, enemy_y, enemy_x, ball_x, ball_y,
                       game_over);
            idle_polls = 0.0f;
        }
        if (moved == 1.0f) break;
        // With no key waiting, the polls up to the next extra turn would all find none until
        // one goes down: sleep through them and count them as run, all but the last, which
        // is the poll that comes next.
        int polls_to_turn = static_cast<int>(kPollsPerExtraTurn + 1.0f - idle_polls);
        int steps = m.keyboard.empty() ? polls_to_turn : 1;
        idle_polls += static_cast<float>(m.clock.pace_until_key(kPollSeconds, steps) - 1);
    }
    m.speaker.play_tone(70, 0.5f);
}

}  // namespace brax
