// The note queue rendered ahead of a sound output's clock, a chunk at a time.
#include "platform/scheduled_audio.h"

#include <algorithm>
#include <cmath>

namespace brax {

// Counted from the start of the run in whole samples, so chunks meet exactly end to end.
double ScheduledAudio::end() const {
    return start_ + static_cast<double>(samples_) / rate_;
}

void ScheduledAudio::feed(NoteQueue& queue, double time) {
    if (!playing_) {
        if (queue.idle()) return;
        playing_ = true;
        tail_ = false;
        rate_ = queue.sample_rate();
        start_ = time + kStartDelay;
        samples_ = 0;
    } else if (end() < time) {
        // The looks came too late (a page in the background): what was scheduled has
        // played, and the sound goes on from now rather than in the past.
        start_ = time + kStartDelay;
        samples_ = 0;
    }
    if (end() - time >= kLead / 2) return;
    if (queue.idle()) {
        if (tail_) {
            playing_ = false;
            return;
        }
        tail_ = true;
    } else {
        tail_ = false;
    }
    const auto count = static_cast<std::size_t>(std::ceil((time + kLead - end()) * rate_));
    rendered_.resize(count);
    chunk_.resize(count);
    queue.render(rendered_.data(), count);
    for (std::size_t i = 0; i < count; ++i) chunk_[i] = static_cast<float>(rendered_[i]) / 32768.0f;
    play_(chunk_.data(), count, end());
    samples_ += static_cast<std::int64_t>(count);
}

double ScheduledAudio::next_feed(double time) const {
    if (!playing_) return 86400.0;
    return std::max(0.0, end() - kLead / 2 - time);
}

}  // namespace brax
