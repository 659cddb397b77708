// The opening: start-up console, frame, logo and fade animations, the two tunes, the story screen.
#pragma once

#include "services/clock.h"
#include "services/screen.h"
#include "services/speaker.h"

namespace brax {

void run_opening(Screen& screen, Clock& clock, Speaker& speaker, float& ball_x, float& ball_y,
                 float& enemy_y, float& enemy_x);
// The last stage of the opening: the story and controls, until a key is pressed.
void story_screen(Screen& screen, Clock& clock);

}  // namespace brax
