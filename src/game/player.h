// The player's half of a pass: steering the ball, and catching the enemy.
#pragma once

#include "game/game_events.h"
#include "services/clock.h"
#include "services/machine.h"
#include "services/screen.h"

namespace brax {

void player_turn(Machine& m, GameEvents& events, float& ball_x, float& ball_y, float& enemy_y,
                 float& enemy_x, float& game_over);
void check_catch(Screen& screen, Clock& clock, float& enemy_y, float& enemy_x, float& ball_x,
                 float& ball_y, float& game_over);

}  // namespace brax
