// The speaker: the note queue the host plays, the melody settings, tones, tunes and the beep.
#pragma once

#include <string_view>

#include "services/clock.h"
#include "services/melody.h"
#include "services/note_queue.h"
#include "services/observer.h"

namespace brax {

// Every sound goes through the note queue; a call returns once its tones are queued, waiting
// only while the queue is full or, in foreground mode, until the queue has played out.
class Speaker {
  public:
    Speaker(Clock& clock, Observer& observer, int sample_rate)
        : clock_(clock), observer_(observer), queue_(sample_rate) {}

    // A tone of `ticks` 18.2 Hz ticks; 0 ticks stops all sound at once.
    void play_tone(int frequency, float ticks);
    void play_tune(std::string_view melody_string);
    // About a quarter of a second at 800 Hz behind what is playing: a typed line's refusal.
    void beep();

    NoteQueue& queue() { return queue_; }
    const NoteQueue& queue() const { return queue_; }
    const MelodyState& melody() const { return melody_; }

  private:
    void queue_entry(const ToneEntry& entry);
    void wait_for_room();
    void wait_until_idle();

    Clock& clock_;
    Observer& observer_;
    NoteQueue queue_;
    MelodyState melody_;
};

}  // namespace brax
