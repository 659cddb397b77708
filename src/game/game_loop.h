// The game loop: one pass a move, the obstacle tests, the countdown and the time-out.
#pragma once

#include "game/game_events.h"
#include "game/game_state.h"
#include "services/machine.h"

namespace brax {

void game_loop(Machine& m, GameEvents& events, GameState& s);
void wall_hit(Screen& screen, Clock& clock, float& time_left);
void time_out(Screen& screen, Clock& clock, float& game_over);

}  // namespace brax
