// The SDL sound device. The note queue is played on the game's thread by the run's own clock,
// exactly as the headless host plays it; the device plays a copy of the queue rendered a
// little ahead, whose samples reach its callback through a lock-free ring. Without a device
// the queue is played in silence.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/clock_drain.h"
#include "platform/sample_ring.h"
#include "services/note_queue.h"

union SDL_Event;

namespace brax {

class SdlAudio {
  public:
    static constexpr int kSampleRate = 44100;

    // Opens the device unless `mute`; a missing device costs one warning on stderr. `sink`
    // is given every sample of the run, on the game's thread, in order.
    SdlAudio(bool mute, AudioSink sink);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The device starts playing what the queue renders.
    void attach(NoteQueue& queue);
    // Plays the queue on to sample `target` of the run and stops the device; afterwards
    // nothing reads the queue.
    void detach(std::int64_t target);

    // Plays the queue on to sample `target` of the run, counted from its start, for the sink,
    // and keeps the device's copy ahead of it. `device_now` is the sample of the run the real
    // clock stands at: a sound that starts after silence is put off to start then.
    void drain_to(std::int64_t target, std::int64_t device_now);
    // Seconds from now until the device's samples run low, while it has sound to play;
    // a negative number when it needs nothing (no device, or silence ahead).
    double seconds_until_feed() const;
    // A device that goes away (unplugged headphones) stops playing; the queue plays on.
    void handle(const SDL_Event& event);

    struct Stats {
        std::uint64_t callbacks = 0;
        std::uint64_t underruns = 0;   // callbacks that ran out of samples in a sound
        std::size_t most_waiting = 0;  // the most samples waiting when a callback came
    };
    Stats stats() const;

  private:
    void open_device();
    void close_device();
    void follow_queue();
    void feed_device(std::int64_t device_now);
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    NoteQueue* queue_ = nullptr;
    ClockDrain drain_;  // the queue played by the run's clock, for the sink
    std::vector<std::int16_t> scratch_;
    // The device's copy of the queue, rendered to sample `ahead_` of the run; `seen_` is the
    // queue's version it follows. It only ever runs ahead through tones already queued, which
    // the game can add to but not change, so it plays what the queue will play.
    NoteQueue ahead_queue_;
    std::int64_t ahead_ = 0;
    std::uint64_t seen_ = 0;
    bool silent_ahead_ = true;
    bool starting_ = false;  // the copy starts a sound after silence
    SampleRing ring_;
    std::atomic<std::uint64_t> callbacks_{0}, underruns_{0};
    std::atomic<std::size_t> most_waiting_{0};
};

}  // namespace brax
