// The SDL sound device fed from the game's thread, and the silent queue without one.
#include "platform/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/quiet_stderr.h"
#include "services/note_queue.h"

namespace brax {
namespace {

// The device asks for this many samples at a time: about 12 ms.
constexpr int kBufferFrames = 512;
// After running dry, the device waits for this many samples (23 ms) before it plays again,
// so the game's thread, handing samples on every few milliseconds, keeps ahead of it. The
// ring holds far more than it ever needs to.
constexpr std::size_t kPrimeSamples = 1024;
constexpr std::size_t kRingSamples = 16384;
// Silence between sounds is kept up to this much of a lead, so a rest sounds as long as it
// is; the silence of a long wait with nothing to play is left out rather than made to delay
// the next sound.
constexpr std::size_t kSilenceLead = 2048;
constexpr std::int64_t kChunk = 4096;

}  // namespace

SdlAudio::SdlAudio(bool mute, AudioSink sink)
    : sink_(std::move(sink)), scratch_(kChunk), ring_(kRingSamples, kPrimeSamples) {
    if (!mute) open_device();
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) close_device();
}

void SdlAudio::open_device() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    std::string problem;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = SDL_GetError();
        } else {
            // No changes allowed: SDL converts to whatever the device wants, so the queue is
            // always rendered at 44100 Hz, exactly as the headless host renders it.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (device_ == 0) {
                problem = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "brax3d: warning: no sound device (%s); playing silent\n",
                     problem.c_str());
    }
}

void SdlAudio::close_device() {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The callback only reads the ring: no lock, no allocation, nothing the game's thread holds.
void SdlAudio::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    auto count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    const std::size_t waiting = audio->ring_.fill();
    if (waiting > audio->most_waiting_.load(std::memory_order_relaxed)) {
        audio->most_waiting_.store(waiting, std::memory_order_relaxed);
    }
    audio->callbacks_.fetch_add(1, std::memory_order_relaxed);
    if (audio->ring_.pop(out, count) > 0 && audio->playing_sound_.load(std::memory_order_relaxed)) {
        audio->underruns_.fetch_add(1, std::memory_order_relaxed);
    }
}

void SdlAudio::attach(NoteQueue& queue) {
    queue_ = &queue;
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::detach(std::int64_t target) {
    drain_to(target);
    if (device_ != 0) close_device();
    queue_ = nullptr;
}

void SdlAudio::drain_to(std::int64_t target) {
    if (!queue_ || target <= done_) return;
    if (!sink_ && device_ == 0) {
        queue_->skip(static_cast<std::size_t>(target - done_));
        done_ = target;
        return;
    }
    while (done_ < target) {
        // Sound and the silence after it go in separate chunks.
        const std::int64_t sounding = queue_->samples_until_silent();
        std::int64_t n = std::min(target - done_, kChunk);
        if (sounding > 0) n = std::min(n, sounding);
        queue_->render(scratch_.data(), static_cast<std::size_t>(n));
        hand_on(scratch_.data(), static_cast<std::size_t>(n), sounding == 0);
        done_ += n;
    }
    sounding_ = queue_->samples_until_silent() > 0;
    playing_sound_.store(sounding_, std::memory_order_relaxed);
}

void SdlAudio::hand_on(const std::int16_t* samples, std::size_t count, bool silence) {
    if (sink_) sink_(samples, count);
    if (device_ == 0) return;
    std::size_t give = count;
    if (silence) {
        // A ring already run dry needs no silence to play before the next sound.
        const std::size_t waiting = ring_.fill();
        give = waiting == 0 ? 0 : std::min(count, kSilenceLead - std::min(waiting, kSilenceLead));
    }
    const std::size_t taken = ring_.push(samples, give);
    if (!silence) dropped_ += give - taken;
}

SdlAudio::Stats SdlAudio::stats() const {
    return {callbacks_.load(), underruns_.load(), dropped_, most_waiting_.load()};
}

void SdlAudio::handle(const SDL_Event& event) {
    if (event.type != SDL_AUDIODEVICEREMOVED || event.adevice.iscapture ||
        event.adevice.which != device_ || device_ == 0) {
        return;
    }
    std::fprintf(stderr, "brax3d: warning: the sound device went away; playing silent\n");
    close_device();
}

}  // namespace brax
