// The opening: start-up console, frame, logo and fade animations, the two tunes, the story screen.
#pragma once

#include "services/machine.h"

namespace brax {

void run_opening(Machine& m, float& ball_x, float& ball_y, float& enemy_y, float& enemy_x);
// The last stage of the opening: the story and controls, until a key is pressed.
void story_screen(Machine& m);

}  // namespace brax
