// The clock: the time of day, and the 18.2 Hz ticks that pauses count.
#pragma once

#include "services/host.h"

namespace brax {

inline constexpr double kTicksPerSecond = 18.2;

// Ticks a pause of n whole seconds waits: 18 a second, one more for each full 5 seconds,
// and a further one when the remainder of n / 5 is 3 or 4.
int pause_ticks(int seconds);

// ((h * 60 + m) * 60 + s) + c / 100, computed in hundredths and stored in single precision.
float seconds_since_midnight(const TimeOfDay& time);

}  // namespace brax
