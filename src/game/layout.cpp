// Writing at the places of the play screen, and the figures of the ball and the enemy's box.
#include "game/layout.h"

#include <string>

namespace brax {

void write_at(Screen& screen, Place at, std::string_view text) {
    move_to(screen, at);
    screen.print_line(text);
}

void write_blank(Screen& screen, const Blank& blank) {
    write_at(screen, blank.at, std::string(static_cast<std::size_t>(blank.width), ' '));
}

void draw_ball(Screen& screen, float ball_x, float ball_y, int colour) {
    screen.draw_circle(ball_x, ball_y, 10.0f, colour);
    const int eyes = colour == 0 ? 0 : screen.text_color();
    screen.plot(ball_x + 3.0f, ball_y - 2.0f, eyes);
    screen.plot(ball_x + 5.0f, ball_y - 2.0f, eyes);
}

void clear_enemy(Screen& screen, float enemy_y, float enemy_x) {
    screen.fill_box(enemy_x - 3.0f, enemy_y - 5.0f, enemy_x + 20.0f, enemy_y + 23.0f, 0);
}

}  // namespace brax
