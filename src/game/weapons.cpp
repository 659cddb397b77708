// The enemy's weapons: the rocket to the right, the pipe bomb over its head, and the kill.
#include <algorithm>
#include <cmath>

#include "game/enemy.h"
#include "game/layout.h"

namespace brax {
namespace {

// The bomb's two grey boxes were held for 300 and 500 counts, which is 1.5 and 2.5 ms:
// shorter than one frame of a 60 Hz display. Each is held at least this long so it is seen.
constexpr double kBombFrameFloorSeconds = 1.0 / 60.0;

void hold_bomb(Clock& clock, int counts) {
    clock.pace(std::max(counts * kCountSeconds, kBombFrameFloorSeconds));
}

}  // namespace

void fire_rocket(Screen& screen, Clock& clock, GameEvents& events, float& enemy_y, float& enemy_x,
                 float& ball_x, float& ball_y, float& game_over) {
    // The rocket leaves along the launcher's top row, from just right of its base.
    float rocket_row = enemy_y + 7.0f;
    float rocket_base = enemy_x + 9.0f;
    float rocket_tip = rocket_base + 5.0f;
    bool hit = false;
    for (;;) {
        screen.draw_line(rocket_base + 1.0f, rocket_row, rocket_tip, rocket_row, 5);
        rocket_tip += 1.0f;
        clock.pace(800 * kCountSeconds);
        // The test uses the tip already advanced, and all four sides are open.
        if (rocket_tip - 5.0f < ball_x && ball_x < rocket_tip + 50.0f &&
            rocket_row - 10.0f < ball_y && ball_y < rocket_row + 10.0f) {
            kill_ball(screen, clock, ball_x, ball_y, game_over);
            hit = true;
            break;
        }
        if (rocket_tip > rocket_base + 100.0f) break;
    }
    // One pixel wider than the rocket at each end; after a hit the rocket stays in view
    // while the enemy gloats.
    screen.draw_line(rocket_base, rocket_row, rocket_tip, rocket_row, 0);
    events.on_weapon(Weapon::rocket, hit);
}

void throw_pipe_bomb(Screen& screen, Clock& clock, GameEvents& events, float& enemy_y,
                     float& enemy_x, float& ball_x, float& ball_y, float& game_over) {
    screen.fill_box(enemy_x - 3.0f, enemy_y - 20.0f, enemy_x, enemy_y - 12.0f, 7);
    hold_bomb(clock, 300);
    screen.fill_box(enemy_x - 3.0f, enemy_y - 20.0f, enemy_x, enemy_y - 12.0f, 0);
    // The higher box is not blanked: the blast covers it.
    screen.fill_box(enemy_x, enemy_y - 40.0f, enemy_x + 3.0f, enemy_y - 32.0f, 7);
    hold_bomb(clock, 500);
    for (float r = 0; r <= 19.0f; r += 1.0f) {
        screen.draw_circle(enemy_x - 3.0f, enemy_y - 40.0f, r, 14);
    }
    // Measured from 3 px right of and 5 px below the blast's centre.
    float dx = enemy_x - ball_x;
    float dy = enemy_y - 35.0f - ball_y;
    float distance = std::trunc(std::sqrt(dx * dx + dy * dy));
    bool hit = distance < 60.0f;
    if (hit) {
        clock.pause_seconds(1);
        kill_ball(screen, clock, ball_x, ball_y, game_over);
    }
    events.on_weapon(Weapon::bomb, hit);
}

void kill_ball(Screen& screen, Clock& clock, float& ball_x, float& ball_y, float& game_over) {
    screen.draw_circle(ball_x, ball_y, 20.0f, 4);
    screen.flood_fill(ball_x, ball_y, 4);
    write_at(screen, kBraxLine, "Brax Volto: Haha...What a mess!");
    clock.pause_seconds(1);
    write_blank(screen, kBraxLineBlank);
    write_at(screen, kBraxLine, "Brax Volto: Peice of cake!");
    clock.pause_seconds(1);
    game_over = 1.0f;
}

}  // namespace brax
