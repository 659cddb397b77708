// TEMPORARY stand-ins for the room and the game loop, so the program's flow runs until
// they are written; delete this file when room.cpp and game_loop.cpp arrive.
#include "game/game_loop.h"
#include "game/room.h"

namespace brax {

void place_obstacles(Machine&, std::array<Obstacle, 10>&) {}

// One pass: blank the message areas, wait for one key, end the game.
void game_loop(Machine& m, GameState& s) {
    m.screen.set_cursor(28, 2);
    m.screen.print_text(std::string(37, ' '));
    while (m.poll_key().empty()) m.idle_for_key(0.02);
    s.game_over = 1;
}

}  // namespace brax
