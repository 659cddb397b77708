// The wall clock's time of day, and a start moved on by a clock.
#include "platform/time_of_day.h"

#include <chrono>
#include <ctime>

namespace brax {

// Gives times as hours, minutes, seconds and hundredths: one function reads the system clock in
// local time, the other counts a start onward without reading a clock.
TimeOfDay local_time_of_day() {
    auto wall = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto since = wall.time_since_epoch();
    auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10;
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
}

TimeOfDay time_of_day_after(const TimeOfDay& s, std::int64_t microseconds) {
    std::int64_t start_cs =
        ((static_cast<std::int64_t>(s.hours) * 60 + s.minutes) * 60 + s.seconds) * 100 +
        s.hundredths;
    // Microseconds are cut to whole hundredths, then wrapped at the day's 8,640,000: 23:59:59.99
    // is 8,639,999, and 10,000 microseconds more gives 0, midnight.
    std::int64_t cs = (start_cs + microseconds / 10'000) % (24LL * 3600 * 100);
    TimeOfDay t;
    t.hundredths = static_cast<int>(cs % 100);
    t.seconds = static_cast<int>(cs / 100 % 60);
    t.minutes = static_cast<int>(cs / 6000 % 60);
    t.hours = static_cast<int>(cs / 360000);
    return t;
}

}  // namespace brax
