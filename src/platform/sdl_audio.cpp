// The SDL sound device fed from the game's thread, and the silent queue without one.
#include "platform/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/quiet_stderr.h"

namespace brax {
namespace {

// The device asks for this many samples at a time: about 23 ms.
constexpr int kBufferFrames = 1024;
// The device's copy runs this far ahead of what the device has played (93 ms), and is
// topped up when less than half of it is left: the game's thread wakes about twenty times a
// second while sound plays. After running dry in a sound, the device waits for kPrime
// samples before it plays on.
constexpr std::size_t kLead = 4096;
constexpr std::size_t kLowWater = kLead / 2;
constexpr std::size_t kPrime = 1024;
constexpr std::size_t kRingSamples = 4 * kLead;
constexpr std::size_t kMostSilence = kRingSamples - kLead;
constexpr std::int64_t kChunk = 4096;

}  // namespace

SdlAudio::SdlAudio(bool mute, AudioSink sink)
    : drain_(std::move(sink)),
      scratch_(kChunk),
      ahead_queue_(kSampleRate),
      ring_(kRingSamples, kPrime) {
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
    if (audio->ring_.pop(out, count) > 0) audio->underruns_.fetch_add(1, std::memory_order_relaxed);
}

void SdlAudio::attach(NoteQueue& queue) {
    queue_ = &queue;
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::detach(std::int64_t target) {
    drain_to(target, target);
    if (device_ != 0) close_device();
    queue_ = nullptr;
}

void SdlAudio::drain_to(std::int64_t target, std::int64_t device_now) {
    if (!queue_) return;
    if (device_ != 0) follow_queue();
    drain_.drain_to(*queue_, target);
    if (device_ != 0) feed_device(device_now);
}

// A tone queued (or the queue cleared) since the copy was made: the copy is made again from
// the queue at the sample it stands at and rendered on to where the device has got, so the
// device goes on from there with the new tones behind the old. A copy fallen silent stands
// for the silent queue at any later sample.
void SdlAudio::follow_queue() {
    const std::int64_t done = drain_.done();
    if (queue_->version() == seen_) {
        if (silent_ahead_) ahead_ = std::max(ahead_, done);
        if (ahead_ >= done) return;
    }
    ahead_queue_.assign(*queue_);
    seen_ = queue_->version();
    if (ahead_ < done) ahead_ = done;
    for (std::int64_t left = ahead_ - done; left > 0;) {
        const std::int64_t n = std::min(left, kChunk);
        ahead_queue_.render(scratch_.data(), static_cast<std::size_t>(n));
        left -= n;
    }
    starting_ = silent_ahead_;
    silent_ahead_ = false;
}

// Renders the copy on until the device holds kLead samples or the queue falls silent.
void SdlAudio::feed_device(std::int64_t device_now) {
    if (silent_ahead_) return;
    if (starting_) {
        // The device plays what it holds and then silence, in step with the real clock; a
        // sound that starts later than that (the run may be a little ahead of the real
        // clock) waits behind as much silence.
        starting_ = false;
        const auto next = device_now + static_cast<std::int64_t>(ring_.fill());
        auto pad = static_cast<std::size_t>(
            std::clamp<std::int64_t>(ahead_ - next, 0, static_cast<std::int64_t>(kMostSilence)));
        std::fill(scratch_.begin(), scratch_.end(), std::int16_t{0});
        while (pad > 0) pad -= ring_.push(scratch_.data(), std::min<std::size_t>(pad, kChunk));
    }
    for (;;) {
        const std::int64_t sounding = ahead_queue_.samples_until_silent();
        if (sounding == 0) {
            ring_.mark_end();
            silent_ahead_ = true;
            return;
        }
        const std::size_t room = kLead - std::min(ring_.fill(), kLead);
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>({sounding, kChunk, static_cast<std::int64_t>(room)}));
        if (n == 0) return;
        ahead_queue_.render(scratch_.data(), n);
        ring_.push(scratch_.data(), n);
        ahead_ += static_cast<std::int64_t>(n);
    }
}

double SdlAudio::seconds_until_feed() const {
    if (device_ == 0 || silent_ahead_) return -1.0;
    const std::size_t waiting = ring_.fill();
    const std::size_t spare = waiting > kLowWater ? waiting - kLowWater : 0;
    return static_cast<double>(spare) / kSampleRate;
}

SdlAudio::Stats SdlAudio::stats() const {
    return {callbacks_.load(), underruns_.load(), most_waiting_.load()};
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
