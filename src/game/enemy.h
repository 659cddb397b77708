// The enemy's turn: its picture, its random walk and its weapons.
#pragma once

#include "services/machine.h"

namespace brax {

void enemy_turn(Machine& m, float& enemy_y, float& enemy_x, float& ball_x, float& ball_y,
                float& game_over);
void fire_rocket(Machine& m, float& enemy_y, float& enemy_x, float& ball_x, float& ball_y,
                 float& game_over);
void throw_pipe_bomb(Machine& m, float& enemy_y, float& enemy_x, float& ball_x, float& ball_y,
                     float& game_over);
void kill_ball(Machine& m, float& ball_x, float& ball_y, float& game_over);

}  // namespace brax
