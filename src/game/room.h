// The room's ten red blocks.
#pragma once

#include <array>

#include "game/game_state.h"
#include "services/random.h"
#include "services/screen.h"

namespace brax {

void place_obstacles(Screen& screen, Random& random, std::array<Obstacle, 10>& obstacles);

}  // namespace brax
