// The game loop: one pass a move, the obstacle tests, the countdown and the time-out.
#include "game/game_loop.h"

#include <cstdint>

#include "game/enemy.h"
#include "game/layout.h"
#include "game/player.h"

namespace brax {
namespace {

// The empty count of 50 after each time-out circle is given this much real time per count:
// 5 ms a circle, so the 300 circles take about 1.5 s on any machine.
constexpr int kCircleCount = 50;
constexpr double kCircleCountSeconds = 0.0001;
// The fade had no pause at all; each of its 63 steps is held for about one display frame.
constexpr double kFadeStepSeconds = 0.016;

void blank_message_areas(Screen& screen) {
    write_blank(screen, kBraxLineBlank);
    write_blank(screen, kBraxNameBlank);
    write_blank(screen, kVarezaLineBlank);
}

// The zone is open on every side: a ball centre on its edge does not touch the block.
bool in_zone(const Obstacle& o, float ball_x, float ball_y) {
    return ball_x < o.x + 10.0f && ball_x > o.x - 15.0f && ball_y < o.y + 20.0f &&
           ball_y > o.y - 20.0f;
}

void show_time(Screen& screen, float time_left) {
    write_at(screen, kTimeLabel, "Time:");
    move_to(screen, kTimeCount);
    screen.print_number(time_left);
}

void expanding_circles(Screen& screen, Clock& clock) {
    for (float radius = 0; radius <= 299.0f; radius += 1.0f) {
        screen.draw_circle(240.0f, 200.0f, radius, 4);
        clock.pace(kCircleCount * kCircleCountSeconds);
    }
}

void fade_to_black(Screen& screen, Clock& clock) {
    for (float i = 1; i <= 63.0f; i += 1.0f) {
        float grey = 63.0f - i;
        auto level = static_cast<std::int32_t>(grey);
        screen.set_palette_entry(static_cast<int>(i), level | (level << 8) | (level << 16));
        screen.fill_box(0.0f, 0.0f, 320.0f, 200.0f, static_cast<int>(i));
        clock.pace(kFadeStepSeconds);
    }
}

}  // namespace

void wall_hit(Screen& screen, Clock& clock, float& time_left) {
    screen.set_text_color(14);
    write_at(screen, kWallNotice, "WALL!");
    screen.set_text_color(15);
    clock.pause_seconds(1);
    write_blank(screen, kWallNoticeBlank);
    time_left -= 5.0f;
}

void time_out(Screen& screen, Clock& clock, float& game_over) {
    expanding_circles(screen, clock);
    screen.set_mode(13);
    fade_to_black(screen, clock);
    screen.set_mode(12);
    screen.set_text_color(14);
    write_at(screen, kTimeOutNotice, "You ran out of time and the space station blew up...");
    clock.pause_seconds(2);
    game_over = 1.0f;
    screen.set_text_color(15);
}

void game_loop(Machine& m, GameEvents& events, GameState& s) {
    int pass = 0;
    do {
        ++pass;
        blank_message_areas(m.screen);
        draw_ball(m.screen, s.ball_x, s.ball_y, kBallColour);
        clear_enemy(m.screen, s.enemy_y, s.enemy_x);
        enemy_turn(m.screen, m.clock, m.random, events, s.enemy_y, s.enemy_x, s.ball_x, s.ball_y,
                   s.game_over);
        player_turn(m, events, s.ball_x, s.ball_y, s.enemy_y, s.enemy_x, s.game_over);
        check_catch(m.screen, m.clock, s.enemy_y, s.enemy_x, s.ball_x, s.ball_y, s.game_over);
        for (const Obstacle& o : s.obstacles) {
            if (in_zone(o, s.ball_x, s.ball_y)) wall_hit(m.screen, m.clock, s.time_left);
        }
        show_time(m.screen, s.time_left);
        s.time_left -= 1.0f;
        if (s.time_left < 1.0f) time_out(m.screen, m.clock, s.game_over);
        events.on_pass(pass, s);
    } while (s.game_over != 1.0f);
}

}  // namespace brax
