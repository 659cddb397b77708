// The note queue moved on by a clock where no sound device takes tones off it: rendered for
// whoever records the run, skipped otherwise. The headless host and a window without sound
// share it, so the queue drains in time either way and no wait for room lasts forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "services/note_queue.h"

namespace brax {

// Given the samples of the run in order, on the game's thread.
using AudioSink = std::function<void(const std::int16_t*, std::size_t)>;

class ClockDrain {
  public:
    explicit ClockDrain(AudioSink sink = {}) : sink_(std::move(sink)) {}

    // Moves `queue` on to sample `target` of the run, counted from its start; nothing
    // happens when the queue is already there.
    void drain_to(NoteQueue& queue, std::int64_t target);
    // The queue stands at sample `done` of the run from now on (a device stopped there).
    void restart_at(std::int64_t done) { done_ = done; }
    // The sample of the run the queue stands at.
    std::int64_t done() const { return done_; }

  private:
    AudioSink sink_;
    std::int64_t done_ = 0;
    std::vector<std::int16_t> scratch_;  // samples on their way to the sink
};

}  // namespace brax
