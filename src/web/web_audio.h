// The page's sound: the note queue through Web Audio once the browser lets the page play
// (after the player's first key or click), and drained by the clock in silence until then,
// or for good when muted or without Web Audio.
#pragma once

#include <cstdint>

#include "platform/clock_drain.h"
#include "platform/scheduled_audio.h"

namespace brax {

class NoteQueue;

class WebAudio {
  public:
    static constexpr int kSampleRate = 44100;

    explicit WebAudio(bool mute);
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void attach(NoteQueue& queue) { queue_ = &queue; }
    // Nothing reads the queue afterwards; the silent queue catches up with `now` first.
    void detach(double now);

    // Schedules what the queue plays next, or drains it by the clock up to `now` (seconds
    // since the host started) while the page may not play.
    void feed(double now);
    // When feed must look again, on the host's clock: a day away when nothing plays.
    double next_feed() const { return next_feed_; }

  private:
    bool mute_;
    NoteQueue* queue_ = nullptr;
    ClockDrain drain_;
    ScheduledAudio stream_;
    bool playing_ = false;  // the page's audio runs and takes the queue
    double next_feed_ = 86400.0;
};

}  // namespace brax
