// Tick counts of pauses and the time of day as the game reads it.
#include "services/clock.h"

namespace brax {

int pause_ticks(int seconds) {
    int rest = seconds % 5;
    return 18 * seconds + seconds / 5 + (rest == 3 || rest == 4 ? 1 : 0);
}

float seconds_since_midnight(const TimeOfDay& t) {
    long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace brax
