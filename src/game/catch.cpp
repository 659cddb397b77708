// Catch detection: the ball rolling over the enemy wins the game.
#include "game/player.h"

#include <cmath>

#include "game/layout.h"

namespace brax {
namespace {

// The enemy's position is the top-left corner of its picture, so the ball must come
// closer from the right and from below than from the left and from above.
constexpr float kCatchDistance = 20.0f;

}  // namespace

void check_catch(Screen& screen, Clock& clock, float& enemy_y, float& enemy_x, float& ball_x,
                 float& ball_y, float& game_over) {
    float dx = ball_x - enemy_x;
    float dy = ball_y - enemy_y;
    float distance = std::trunc(std::sqrt(dx * dx + dy * dy));
    if (distance >= kCatchDistance) return;
    clock.pause_seconds(1);
    screen.draw_circle(enemy_x, enemy_y, 20.0f, 4);
    screen.flood_fill(enemy_x, enemy_y, 4);
    clock.pause_seconds(1);
    write_at(screen, kVarezaLine, "Vareza: Got you! HA HA, Wasted!");
    clock.pause_seconds(1);
    write_blank(screen, kCatchLineBlank);
    write_at(screen, kVarezaLine, "Vareza: Brax Volto = ______ ");
    clock.pause_seconds(1);
    write_at(screen, kVarezaLine, "Vareza: Yeah!!! Vareza Rulez.");
    game_over = 1.0f;
}

}  // namespace brax
