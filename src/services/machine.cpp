// The machine's services that need the host: key polling, pauses, tones, pacing.
#include "services/machine.h"

#include <algorithm>
#include <cmath>

#include "services/clock.h"

namespace brax {
namespace {

// A pacing call that comes within this long after the previous deadline continues its
// schedule; a later one starts a new schedule from the present.
constexpr double kPaceSlack = 0.05;

// While the queue is full the caller sleeps until the sounding entry ends, but never less
// than this, since a real audio device takes tones off the queue a buffer at a time.
constexpr double kMinRoomWait = 0.001;

// A pause of 0 seconds waits for a key only; this stands for "no deadline" (about 30 years).
constexpr double kForever = 1e9;

}  // namespace

Machine::Machine(Host& h, Observer* obs)
    : host(h), queue(h.sample_rate()), observer(obs ? *obs : null_observer()) {
    screen.set_observer(&observer);
    host.attach(screen, keyboard, queue);
}

Machine::~Machine() {
    host.detach();
}

std::string Machine::poll_key() {
    host.pump();
    std::string key = keyboard.take();
    if (!key.empty()) observer.on_key(key);
    return key;
}

void Machine::pause_seconds(int seconds) {
    idle_for_key(seconds > 0 ? pause_ticks(seconds) / kTicksPerSecond : kForever);
}

float Machine::seconds_since_midnight() {
    return brax::seconds_since_midnight(host.time_of_day());
}

void Machine::play_tone(int frequency, float ticks) {
    if (ticks == 0.0f) {
        queue.clear();
        return;
    }
    int units = static_cast<int>(std::lround(22.0 * static_cast<double>(ticks)));
    if (units <= 0) return;
    if (melody.mode == SoundMode::foreground) wait_until_idle();
    queue_entry({frequency, units});
}

void Machine::play_tune(std::string_view melody_string) {
    for (const ToneEntry& entry : parse_melody(melody_string, melody)) queue_entry(entry);
    if (melody.mode == SoundMode::foreground) wait_until_idle();
}

void Machine::queue_entry(const ToneEntry& entry) {
    wait_for_room();
    queue.push(entry);
    observer.on_tone(entry.frequency, entry.units);
}

void Machine::wait_until_idle() {
    while (!queue.idle()) {
        host.wait_until(host.now() + std::max(queue.seconds_until_idle(), kMinRoomWait), false);
    }
}

void Machine::wait_for_room() {
    while (queue.full()) {
        host.wait_until(host.now() + std::max(queue.seconds_until_room(), kMinRoomWait), false);
    }
}

void Machine::pace(double seconds) {
    double now = host.now();
    bool continuing = pace_deadline_ >= 0.0 && now - pace_deadline_ < kPaceSlack;
    double deadline = (continuing ? pace_deadline_ : now) + seconds;
    while (host.now() < deadline) host.wait_until(deadline, false);
    pace_deadline_ = deadline;
}

void Machine::idle_for_key(double seconds) {
    // Keys typed before the wait began must be counted before it starts, or the first
    // wait would deliver them and end it at once.
    host.pump();
    std::uint64_t downs = keyboard.key_downs();
    double deadline = host.now() + seconds;
    while (keyboard.key_downs() == downs && host.now() < deadline) host.wait_until(deadline, true);
}

}  // namespace brax
