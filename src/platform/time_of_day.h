// The time of day as the hosts give it: the wall clock's, or a start moved on by a clock.
#pragma once

#include <cstdint>

#include "services/host.h"

namespace brax {

// The local time of day now, to the hundredth.
TimeOfDay local_time_of_day();

// `start` moved on by `microseconds`, counted in whole hundredths and past midnight.
TimeOfDay time_of_day_after(const TimeOfDay& start, std::int64_t microseconds);

}  // namespace brax
