// Catch detection: the ball rolling over the enemy wins the game.
#include "game/player.h"

#include <cmath>
#include <string>
#include <string_view>

namespace brax {
namespace {

// The enemy's position is the top-left corner of its picture, so the ball must come
// closer from the right and from below than from the left and from above.
constexpr float kCatchDistance = 20.0f;

void say(Machine& m, std::string_view line) {
    m.screen.set_cursor(28, 40);
    m.screen.print_line(line);
}

}  // namespace

void check_catch(Machine& m, float& enemy_y, float& enemy_x, float& ball_x, float& ball_y,
                 float& game_over) {
    float dx = ball_x - enemy_x;
    float dy = ball_y - enemy_y;
    float distance = std::trunc(std::sqrt(dx * dx + dy * dy));
    if (distance >= kCatchDistance) return;
    m.pause_seconds(1);
    m.screen.draw_circle(enemy_x, enemy_y, 20.0f, 4);
    m.screen.flood_fill(enemy_x, enemy_y, 4, 4);
    m.pause_seconds(1);
    say(m, "Vareza: Got you! HA HA, Wasted!");
    m.pause_seconds(1);
    say(m, std::string(33, ' '));
    say(m, "Vareza: Brax Volto = ______ ");
    m.pause_seconds(1);
    say(m, "Vareza: Yeah!!! Vareza Rulez.");
    game_over = 1.0f;
}

}  // namespace brax
