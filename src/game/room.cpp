// The room's ten red blocks, scattered at random once per game.
#include "game/room.h"

namespace brax {

void place_obstacles(Screen& screen, Random& random, std::array<Obstacle, 10>& obstacles) {
    for (std::size_t k = 0; k < obstacles.size(); ++k) {
        // x is drawn before y; both stay unrounded, fraction and all.
        float x = random.random_unit() * 565.0f + 5.0f;
        float y = random.random_unit() * 415.0f + 5.0f;
        screen.fill_box(x, y, x + 5.0f, y + 12.0f, 4);
        obstacles[k] = {x, y};
    }
}

}  // namespace brax
