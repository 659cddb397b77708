// The SDL sound device and, without one, the silent drain by the clock.
#include "platform/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/quiet_stderr.h"
#include "services/note_queue.h"

namespace brax {
namespace {

constexpr int kBufferFrames = 1024;  // about 23 ms at 44100 Hz

std::int64_t sample_at(double now) {
    return static_cast<std::int64_t>(now * SdlAudio::kSampleRate);
}

}  // namespace

SdlAudio::SdlAudio(bool mute, AudioSink sink) : sink_(sink), drain_(std::move(sink)) {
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

// What the device played since the last look still goes to the sink.
void SdlAudio::close_device() {
    SDL_CloseAudioDevice(device_);
    if (queue_) hand_on_played();
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    auto count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    if (!audio->queue_) {
        std::fill(out, out + count, std::int16_t{0});
        return;
    }
    audio->queue_->render(out, count);
    if (audio->sink_) {
        std::lock_guard lock(audio->recorded_mutex_);
        audio->recorded_.insert(audio->recorded_.end(), out, out + count);
    }
}

void SdlAudio::attach(NoteQueue& queue) {
    if (device_ == 0) {
        queue_ = &queue;
        return;
    }
    SDL_LockAudioDevice(device_);
    queue_ = &queue;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::detach(double now) {
    if (device_ != 0) {
        close_device();
    } else {
        feed(now);  // the silent queue catches up with the clock
    }
    queue_ = nullptr;
}

void SdlAudio::feed(double now) {
    if (!queue_) return;
    if (device_ == 0) {
        drain_.drain_to(*queue_, sample_at(now));
    } else {
        hand_on_played();
    }
}

void SdlAudio::hand_on_played() {
    if (!sink_) return;
    {
        std::lock_guard lock(recorded_mutex_);
        handing_.swap(recorded_);
    }
    if (!handing_.empty()) sink_(handing_.data(), handing_.size());
    handing_.clear();
}

void SdlAudio::handle(const SDL_Event& event, double now) {
    if (event.type != SDL_AUDIODEVICEREMOVED || event.adevice.iscapture ||
        event.adevice.which != device_ || device_ == 0) {
        return;
    }
    std::fprintf(stderr, "brax3d: warning: the sound device went away; playing silent\n");
    close_device();
    drain_.restart_at(sample_at(now));
}

}  // namespace brax
