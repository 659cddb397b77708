// The SDL sound device. The note queue is played on the game's thread by the run's own clock,
// exactly as the headless host plays it, and the samples reach the device's callback through
// a lock-free ring; without a device the queue is played in silence.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/clock_drain.h"
#include "platform/sample_ring.h"

union SDL_Event;

namespace brax {

class NoteQueue;

class SdlAudio {
  public:
    static constexpr int kSampleRate = 44100;
    // While the queue sounds, the game's thread hands samples on at least this often.
    static constexpr double kFeedSeconds = 0.005;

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

    // Plays the queue on to sample `target` of the run, counted from its start: the samples
    // go to the sink and to the device.
    void drain_to(std::int64_t target);
    // The device runs dry unless fed within kFeedSeconds: the queue was sounding when last
    // played on.
    bool needs_feeding() const { return device_ != 0 && sounding_; }
    // A device that goes away (unplugged headphones) stops playing; the queue plays on.
    void handle(const SDL_Event& event);

    struct Stats {
        std::uint64_t callbacks = 0;
        std::uint64_t underruns = 0;   // callbacks that ran out of samples while sound played
        std::uint64_t dropped = 0;     // samples of sound the ring had no room for
        std::size_t most_waiting = 0;  // the most samples the ring held when a callback came
    };
    Stats stats() const;

  private:
    void open_device();
    void close_device();
    void hand_on(const std::int16_t* samples, std::size_t count, bool silence);
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    NoteQueue* queue_ = nullptr;
    AudioSink sink_;
    std::int64_t done_ = 0;  // samples of the run played so far
    std::vector<std::int16_t> scratch_;
    SampleRing ring_;
    bool sounding_ = false;                   // the game's thread's own
    std::atomic<bool> playing_sound_{false};  // what the callback knows of it
    std::atomic<std::uint64_t> callbacks_{0}, underruns_{0};
    std::atomic<std::size_t> most_waiting_{0};
    std::uint64_t dropped_ = 0;
};

}  // namespace brax
