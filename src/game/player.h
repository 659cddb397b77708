// The player's half of a pass: steering the ball, and catching the enemy.
#pragma once

#include "game/game_events.h"
#include "services/machine.h"

namespace brax {

void player_turn(Machine& m, GameEvents& events, float& ball_x, float& ball_y, float& enemy_y,
                 float& enemy_x, float& game_over);
void check_catch(Machine& m, float& enemy_y, float& enemy_x, float& ball_x, float& ball_y,
                 float& game_over);

}  // namespace brax
