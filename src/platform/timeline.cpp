// The run's time and its keys: the time of day from the start, keys delivered when due.
#include "platform/timeline.h"

#include <algorithm>
#include <stdexcept>

#include "platform/time_of_day.h"
#include "services/keyboard.h"

namespace brax {

TimeOfDay Timeline::time_of_day() const {
    return time_of_day_after(start_, now_us_);
}

void Timeline::add_key(std::int64_t time_us, std::string key, Feed feed) {
    if (time_us < last_key_us_)
        throw std::invalid_argument("scripted keys must come in time order");
    last_key_us_ = time_us;
    keys_.push_back({time_us, std::move(key), feed});
}

void Timeline::add_event(ScriptEvent event) {
    add_key(microseconds(event.time), std::move(event.key),
            event.repeat   ? Feed::repeat
            : event.pasted ? Feed::pasted
                           : Feed::typed);
}

const Timeline::Key* Timeline::next_key() const {
    if (next_key_ == keys_.size()) {
        keys_.clear();
        next_key_ = 0;
        if (more_keys_) more_keys_();
    }
    return next_key_ < keys_.size() ? &keys_[next_key_] : nullptr;
}

std::int64_t Timeline::wait_end(std::int64_t end, bool wake_on_key) const {
    end = std::max(end, now_us_);
    const Key* key = wake_on_key ? next_key() : nullptr;
    if (key && key->time_us < end && !waiting_for_room()) return std::max(key->time_us, now_us_);
    return end;
}

void Timeline::advance_to(std::int64_t time_us) {
    now_us_ = std::max(now_us_, time_us);
}

// A pasted key that finds the buffer full stays where it is until the program reads a key
// and makes room; the keys due behind it wait with it, so a key typed after a long paste is
// not lost to the buffer the paste filled.
void Timeline::deliver_due_keys() {
    last_look_us_ = now_us_;
    if (!keyboard_) return;
    for (const Key* k; (k = next_key()) && k->time_us <= now_us_;) {
        if (waiting_for_room()) {
            backlog_ = true;
            return;
        }
        ++next_key_;
        if (k->feed == Feed::repeat) {
            keyboard_->key_repeat(k->key);
        } else {
            keyboard_->key_down(k->key);
        }
    }
    backlog_ = false;  // every due key is in: the next one comes at its own time
}

bool Timeline::waiting_for_room() const {
    if (next_key_ >= keys_.size() || !keyboard_ || !keyboard_->full()) return false;
    return keys_[next_key_].feed == Feed::pasted || backlog_;
}

}  // namespace brax
