// The page's sound through Web Audio, and the silent drain before the page may play.
#include "web/web_audio.h"

#include <cstddef>

#include "services/note_queue.h"
#include "web/page_calls.h"

namespace brax {
namespace {

std::int64_t sample_at(double now) {
    return static_cast<std::int64_t>(now * WebAudio::kSampleRate);
}

}  // namespace

WebAudio::WebAudio(bool mute)
    : mute_(mute), stream_([](const float* samples, std::size_t count, double when) {
          brax_web_audio_play(samples, static_cast<int>(count), when);
      }) {}

void WebAudio::detach(double now) {
    feed(now);
    stream_.stop();
    queue_ = nullptr;
}

void WebAudio::feed(double now) {
    if (!queue_) return;
    const double audio_time = mute_ ? -1.0 : brax_web_audio_time();
    if (audio_time < 0.0) {
        if (playing_) {
            // The page's audio stopped (its device went away, say): the clock takes over.
            playing_ = false;
            stream_.stop();
            drain_.restart_at(sample_at(now));
        }
        drain_.drain_to(*queue_, sample_at(now));
        next_feed_ = 86400.0;
        return;
    }
    playing_ = true;
    stream_.feed(*queue_, audio_time);
    next_feed_ = now + stream_.next_feed(audio_time);
}

}  // namespace brax
