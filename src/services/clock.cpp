// Tick counts of pauses, the time of day as the game reads it, and the clock's waits.
#include "services/clock.h"

#include "services/keyboard.h"

namespace brax {
namespace {

// A pacing call that comes within this long after the previous deadline continues its
// schedule; a later one starts a new schedule from the present.
constexpr double kPaceSlack = 0.05;

// A pause of 0 seconds waits for a key only; this stands for "no deadline" (about 30 years).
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

void Clock::pace(double seconds) {
    double now = host_.now();
    bool continuing = pace_deadline_ >= 0.0 && now - pace_deadline_ < kPaceSlack;
    double deadline = (continuing ? pace_deadline_ : now) + seconds;
    while (host_.now() < deadline) host_.wait_until(deadline, false);
    pace_deadline_ = deadline;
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

void Clock::wait_for_any_key() {
    while (keyboard_.poll_key().empty()) idle_for_key();
}

void Clock::sleep_for(double seconds) {
    host_.wait_until(host_.now() + seconds, false);
}

}  // namespace brax
