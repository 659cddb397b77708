// The headless host: virtual time, scripted keys, the note queue drained as time moves.
#include "platform/headless_host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/time_of_day.h"
#include "services/keyboard.h"
#include "services/note_queue.h"
#include "services/screen.h"

namespace brax {
namespace {

// Polls in a row with no time passing: far more than any loop of the game makes, so a
// run that reaches it is stuck, not slow.
constexpr std::uint64_t kStuckPumps = 10'000'000;

std::int64_t to_us(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

// The first microsecond at which now() >= deadline, so a wait for the deadline ends it
// (rounding down would leave now() a hair short and the caller waiting again forever).
std::int64_t deadline_us(double deadline) {
    std::int64_t t = to_us(deadline);
    while (static_cast<double>(t) / 1e6 < deadline) ++t;
    return t;
}

}  // namespace

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), drain_(recording_sink()) {}

// The sound as time moves: kept when asked for, and passed on to the audio sink.
AudioSink HeadlessHost::recording_sink() {
    if (!options_.record_audio) return options_.audio_sink;
    return [this](const std::int16_t* samples, std::size_t count) {
        audio_.insert(audio_.end(), samples, samples + count);
        if (options_.audio_sink) options_.audio_sink(samples, count);
    };
}

void HeadlessHost::key_at(double time, std::string key, Feed feed) {
    std::int64_t t = to_us(time);
    if (t < last_key_us_) throw std::invalid_argument("scripted keys must come in time order");
    last_key_us_ = t;
    keys_.push_back({t, std::move(key), feed});
}

void HeadlessHost::type_at(double time, std::string_view text) {
    for (char c : text) key_at(time, std::string(1, c), Feed::pasted);
}

void HeadlessHost::add_script(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& event : events) add_script_event(event);
}

void HeadlessHost::add_script_event(ScriptEvent event) {
    key_at(event.time, std::move(event.key), event.pasted ? Feed::pasted : Feed::typed);
}

void HeadlessHost::at_time(double time, std::function<void()> action) {
    Timer timer{to_us(time), std::move(action)};
    auto place = std::upper_bound(timers_.begin(), timers_.end(), timer.time_us,
                                  [](std::int64_t t, const Timer& x) { return t < x.time_us; });
    timers_.insert(place, std::move(timer));
}

void HeadlessHost::attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) {
    screen_ = &screen;
    keyboard_ = &keyboard;
    queue_ = &queue;
}

void HeadlessHost::detach() {
    screen_ = nullptr;
    keyboard_ = nullptr;
    queue_ = nullptr;
}

double HeadlessHost::now() {
    return static_cast<double>(now_us_) / 1e6;
}

TimeOfDay HeadlessHost::time_of_day() {
    return time_of_day_after(options_.start, now_us_);
}

// A pasted key that finds the buffer full stays where it is until the program reads a key
// and makes room; the keys due behind it wait with it, so a key typed after a long paste is
// not lost to the buffer the paste filled.
void HeadlessHost::deliver_due_keys() {
    for (const ScriptedKey* k; (k = next_key()) && k->time_us <= now_us_;) {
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

const HeadlessHost::ScriptedKey* HeadlessHost::next_key() {
    if (next_key_ == keys_.size()) {
        keys_.clear();
        next_key_ = 0;
        if (options_.more_keys) options_.more_keys(*this);
    }
    return next_key_ < keys_.size() ? &keys_[next_key_] : nullptr;
}

bool HeadlessHost::waiting_for_room() const {
    if (next_key_ >= keys_.size() || !keyboard_ || !keyboard_->full()) return false;
    return keys_[next_key_].feed == Feed::pasted || backlog_;
}

void HeadlessHost::check_quit() const {
    if (options_.quit && options_.quit->load()) throw QuitRequested{};
}

void HeadlessHost::count_stuck() {
    if (++pumps_without_time_ > kStuckPumps) {
        throw std::runtime_error("headless run is stuck: the program polls but no time passes");
    }
}

void HeadlessHost::pump() {
    check_quit();
    count_stuck();
    deliver_due_keys();
}

void HeadlessHost::wait_until(double deadline, bool wake_on_key) {
    check_quit();
    count_stuck();
    std::int64_t target = std::max(deadline_us(deadline), now_us_);
    // Nothing reads the keyboard during a wait: keys held up by a full buffer cannot wake it.
    const ScriptedKey* key = wake_on_key ? next_key() : nullptr;
    if (key && key->time_us < target && !waiting_for_room()) {
        target = std::max(key->time_us, now_us_);
    }
    advance_to(target);
    deliver_due_keys();
}

void HeadlessHost::advance_to(std::int64_t time_us) {
    std::int64_t limit = to_us(options_.until);
    bool over = time_us >= limit;
    if (over) time_us = limit;
    while (!timers_.empty() && timers_.front().time_us <= time_us) {
        Timer timer = std::move(timers_.front());
        timers_.erase(timers_.begin());
        if (timer.time_us > now_us_) advance_to(timer.time_us);
        timer.action();
    }
    if (time_us > now_us_) pumps_without_time_ = 0;
    now_us_ = std::max(now_us_, time_us);
    if (queue_) drain_.drain_to(*queue_, now_us_ * options_.sample_rate / 1'000'000);
    if (over) throw QuitRequested{};
}

}  // namespace brax
