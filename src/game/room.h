// The room's ten red blocks.
#pragma once

#include <array>

#include "game/game_state.h"
#include "services/machine.h"

namespace brax {

void place_obstacles(Machine& m, std::array<Obstacle, 10>& obstacles);

}  // namespace brax
