// Tick counts of pauses, the time of day as the game reads it, and the clock's waits.
#include "services/clock.h"

#include "services/keyboard.h"

namespace brax {
namespace {

// A pacing call that comes within this long after the previous deadline continues its
// schedule; a later one starts a new schedule from the present.
constexpr double kPaceSlack = 0.05;

// A wait for a key alone has this for its deadline (about 30 years).
constexpr double kForever = 1e9;

}  // namespace

int pause_ticks(int seconds) {
    int rest = seconds % 5;
    return 18 * seconds + seconds / 5 + (rest == 3 || rest == 4 ? 1 : 0);
}

float seconds_since_midnight(const TimeOfDay& t) {
    long hundredths = ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

float Clock::seconds_since_midnight() {
    return brax::seconds_since_midnight(host_.time_of_day());
}

void Clock::pause_seconds(int seconds) {
    idle_for_key(seconds > 0 ? pause_ticks(seconds) / kTicksPerSecond : kForever);
}

double Clock::next_pace_deadline(double seconds) {
    double now = host_.now();
    bool continuing = pace_deadline_ >= 0.0 && now - pace_deadline_ < kPaceSlack;
    return (continuing ? pace_deadline_ : now) + seconds;
}

void Clock::pace(double seconds) {
    double deadline = next_pace_deadline(seconds);
    while (host_.now() < deadline) host_.wait_until(deadline, false);
    pace_deadline_ = deadline;
}

// One wait to the last deadline, woken by a key. A key that went down at microsecond k is
// seen by the first step whose wait would have ended at k or later, since a wait ends at
// its deadline's first microsecond and hands the keyboard every key due by then. Every step
// after the first continues the schedule: it begins within a microsecond of its deadline.
int Clock::pace_until_key(double seconds, int steps) {
    const double first = next_pace_deadline(seconds);
    double last = first;
    for (int i = 1; i < steps; ++i) last += seconds;
    const std::uint64_t downs = keyboard_.key_downs();
    while (keyboard_.key_downs() == downs && host_.now() < last) host_.wait_until(last, true);
    if (keyboard_.key_downs() == downs) {
        pace_deadline_ = last;
        return steps;
    }
    const std::int64_t woke = microseconds(host_.now());
    double deadline = first;
    int taken = 1;
    while (taken < steps && first_microsecond_at(deadline) < woke) {
        deadline += seconds;
        ++taken;
    }
    while (host_.now() < deadline) host_.wait_until(deadline, false);
    pace_deadline_ = deadline;
    return taken;
}

void Clock::idle_for_key(double seconds) {
    // Keys typed before the wait began must be counted before it starts, or the first
    // wait would deliver them and end it at once.
    host_.pump();
    std::uint64_t downs = keyboard_.key_downs();
    double deadline = host_.now() + seconds;
    while (keyboard_.key_downs() == downs && host_.now() < deadline) {
        host_.wait_until(deadline, true);
    }
}

void Clock::wait_for_key() {
    idle_for_key(kForever);
}

std::string Clock::wait_for_any_key() {
    std::string key;
    while ((key = keyboard_.poll_key()).empty()) wait_for_key();
    return key;
}

void Clock::sleep_for(double seconds) {
    host_.wait_until(host_.now() + seconds, false);
}

}  // namespace brax
