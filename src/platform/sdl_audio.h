// The SDL sound device: the note queue played by the audio callback and what it played
// handed on for recording; without a device the clock drains the queue in silence.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock_drain.h"

union SDL_Event;

namespace brax {

class NoteQueue;

class SdlAudio {
  public:
    static constexpr int kSampleRate = 44100;

    // Opens the device unless `mute`; a missing device costs one warning on stderr. `sink`
    // is given every sample the run plays, on the game's thread, in order.
    SdlAudio(bool mute, AudioSink sink);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The device starts playing the queue.
    void attach(NoteQueue& queue);
    // Stops the device and hands on the last of what it played, or drains the queue by the
    // clock up to `now`; afterwards nothing reads the queue.
    void detach(double now);

    // Hands on what the device played since the last look, or drains the queue by the clock
    // up to `now` (seconds since the host started).
    void feed(double now);
    // A device that goes away (unplugged headphones) stops taking tones off the queue; the
    // clock takes over from `now`.
    void handle(const SDL_Event& event, double now);

  private:
    void open_device();
    void close_device();
    void hand_on_played();
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    NoteQueue* queue_ = nullptr;
    AudioSink sink_;
    ClockDrain drain_;
    std::mutex recorded_mutex_;
    std::vector<std::int16_t> recorded_;  // played by the callback, not yet handed on
    std::vector<std::int16_t> handing_;   // on its way to the sink
};

}  // namespace brax
