// The run's time and its keys: the time of day from the start, keys delivered when due.
#include "platform/timeline.h"

#include <algorithm>
#include <stdexcept>

#include "services/keyboard.h"

namespace brax {

TimeOfDay Timeline::time_of_day() const {
    const TimeOfDay& s = start_;
    std::int64_t start_cs =
        ((static_cast<std::int64_t>(s.hours) * 60 + s.minutes) * 60 + s.seconds) * 100 +
        s.hundredths;
    std::int64_t cs = (start_cs + now_us_ / 10'000) % (24LL * 3600 * 100);
    TimeOfDay t;
    t.hundredths = static_cast<int>(cs % 100);
    t.seconds = static_cast<int>(cs / 100 % 60);
    t.minutes = static_cast<int>(cs / 6000 % 60);
    t.hours = static_cast<int>(cs / 360000);
    return t;
}

void Timeline::add_key(std::int64_t time_us, std::string key, Feed feed) {
    if (!keys_.empty() && time_us < keys_.back().time_us) {
        throw std::invalid_argument("scripted keys must come in time order");
    }
    keys_.push_back({time_us, std::move(key), feed});
}

std::int64_t Timeline::wait_end(std::int64_t end, bool wake_on_key) const {
    end = std::max(end, now_us_);
    if (wake_on_key && next_key_ < keys_.size() && keys_[next_key_].time_us < end &&
        !waiting_for_room()) {
        return std::max(keys_[next_key_].time_us, now_us_);
    }
    return end;
}

void Timeline::advance_to(std::int64_t time_us) {
    now_us_ = std::max(now_us_, time_us);
}

// A pasted key that finds the buffer full stays where it is until the program reads a key
// and makes room; the keys due behind it wait with it, so a key typed after a long paste is
// not lost to the buffer the paste filled.
void Timeline::deliver_due_keys() {
    if (!keyboard_) return;
    while (next_key_ < keys_.size() && keys_[next_key_].time_us <= now_us_) {
        if (waiting_for_room()) {
            backlog_ = true;
            return;
        }
        const Key& k = keys_[next_key_++];
        if (k.feed == Feed::repeat) {
            keyboard_->key_repeat(k.key);
        } else {
            keyboard_->key_down(k.key);
        }
    }
    backlog_ = false;  // every due key is in: the next one comes at its own time
}

bool Timeline::waiting_for_room() const {
    if (next_key_ >= keys_.size() || !keyboard_ || !keyboard_->full()) return false;
    return keys_[next_key_].feed == Feed::pasted || backlog_;
}

}  // namespace brax
