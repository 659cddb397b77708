// The enemy's turn: its picture, its random walk and its weapons.
#pragma once

#include "game/game_events.h"
#include "services/clock.h"
#include "services/random.h"
#include "services/screen.h"

namespace brax {

// The enemy's pace comes from empty counting loops (20000 counts a turn, 800 a rocket step,
// 300 and 500 in a throw) that ran as fast as the machine did; each count is given this much
// real time, so a turn takes about 0.1 s and a rocket step 4 ms.
inline constexpr double kCountSeconds = 0.000005;

void enemy_turn(Screen& screen, Clock& clock, Random& random, GameEvents& events, float& enemy_y,
                float& enemy_x, float& ball_x, float& ball_y, float& game_over);
void fire_rocket(Screen& screen, Clock& clock, GameEvents& events, float& enemy_y, float& enemy_x,
                 float& ball_x, float& ball_y, float& game_over);
void throw_pipe_bomb(Screen& screen, Clock& clock, GameEvents& events, float& enemy_y,
                     float& enemy_x, float& ball_x, float& ball_y, float& game_over);
void kill_ball(Screen& screen, Clock& clock, float& ball_x, float& ball_y, float& game_over);

}  // namespace brax
