// The stages of the opening, one function each, so tests can stop the sequence between them.
#pragma once

#include "services/clock.h"
#include "services/screen.h"
#include "services/speaker.h"

namespace brax {

// Mode 12: the red header bar, the title and the imitation start-up log with its three pauses.
void start_up_console(Screen& screen, Clock& clock);
// Mode 13, pass 1 to 3: the nested frames, drawn again each pass while their palette ramps.
void frame_pass(Screen& screen, Clock& clock, int pass);
// Pass 4 to 6: the studio logo written in the colour of each step while the frames recolour.
void logo_pass(Screen& screen, Clock& clock, int pass);
// The whole screen filled 63 times, each time one grey level darker.
void fade(Screen& screen, Clock& clock);
// The two background tunes, with the return to mode 12 between them.
void start_tunes(Screen& screen, Speaker& speaker);
// The story screen's rows and the picture of the ball, without the wait for a key.
void draw_story(Screen& screen);

}  // namespace brax
