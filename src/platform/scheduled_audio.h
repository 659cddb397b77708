// The note queue played by a sound output that takes chunks of samples, each to start at a
// given moment of the output's own clock (the page's Web Audio). The queue is rendered a
// little ahead of that clock and topped up when what is scheduled runs low, so it moves on
// as the output plays; while the queue stays idle nothing is rendered or scheduled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "services/note_queue.h"

namespace brax {

class ScheduledAudio {
  public:
    // Plays `count` samples, from -1 to 1 at the queue's sample rate, from second `when` of
    // the output's clock.
    using Play = std::function<void(const float* samples, std::size_t count, double when)>;

    // What is scheduled reaches at most this far past the output's clock, and is topped up
    // when less than half of it is left: long enough for the waits between two looks.
    static constexpr double kLead = 0.1;
    // The first chunk after a silence starts this far ahead, so it is never late.
    static constexpr double kStartDelay = 0.02;

    explicit ScheduledAudio(Play play) : play_(std::move(play)) {}

    // The output's clock reads `time`: schedules what the queue plays next when little is
    // left, and stops once the queue is idle and its last tone has faded out.
    void feed(NoteQueue& queue, double time);
    // Seconds from `time` of the output's clock until feed needs to look again; a day when
    // nothing plays.
    double next_feed(double time) const;
    bool playing() const { return playing_; }
    // Schedules nothing more: the output went away. What was scheduled is lost with it.
    void stop() { playing_ = false; }

  private:
    double end() const;

    Play play_;
    bool playing_ = false;
    bool tail_ = false;         // the last chunk began with the queue idle: it holds the fade-out
    double start_ = 0.0;        // where the scheduled run of chunks began on the output's clock
    std::int64_t samples_ = 0;  // samples scheduled since then
    int rate_ = 44100;
    std::vector<std::int16_t> rendered_;
    std::vector<float> chunk_;
};

}  // namespace brax
