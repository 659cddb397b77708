// The speaker: tones and melodies through the note queue, and the waits they make.
#include "services/speaker.h"

#include <algorithm>
#include <cmath>

namespace brax {
namespace {

// While the queue is full the caller sleeps until the sounding entry ends, but never less
// than this, since a real audio device takes tones off the queue a buffer at a time.
constexpr double kMinRoomWait = 0.001;

}  // namespace

void Speaker::play_tone(int frequency, float ticks) {
    if (ticks == 0.0f) {
        queue_.clear();
        return;
    }
    int units = static_cast<int>(std::lround(22.0 * static_cast<double>(ticks)));
    if (units <= 0) return;
    if (melody_.mode == SoundMode::foreground) wait_until_idle();
    queue_entry({frequency, units});
}

void Speaker::play_tune(std::string_view melody_string) {
    for (const ToneEntry& entry : parse_melody(melody_string, melody_)) queue_entry(entry);
    if (melody_.mode == SoundMode::foreground) wait_until_idle();
}

void Speaker::beep() {
    // A full queue (a melody, or a key held down) drops the beep rather than stall the
    // editor, which would let the keys typed meanwhile overflow the keyboard buffer.
    constexpr int kBeepHertz = 800;
    constexpr int kBeepUnits = 97;
    if (queue_.full()) return;
    queue_entry({kBeepHertz, kBeepUnits});
}

void Speaker::queue_entry(const ToneEntry& entry) {
    wait_for_room();
    queue_.push(entry);
    observer_.on_tone(entry.frequency, entry.units);
}

void Speaker::wait_until_idle() {
    while (!queue_.idle()) clock_.sleep_for(std::max(queue_.seconds_until_idle(), kMinRoomWait));
}

void Speaker::wait_for_room() {
    while (queue_.full()) clock_.sleep_for(std::max(queue_.seconds_until_room(), kMinRoomWait));
}

}  // namespace brax
