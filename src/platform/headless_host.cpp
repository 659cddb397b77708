// The headless host: virtual time, scripted keys, the note queue drained as time moves.
#include "platform/headless_host.h"

#include <stdexcept>

#include "services/note_queue.h"

namespace brax {
namespace {

// Polls in a row with no time passing: far more than any loop of the game makes, so a
// run that reaches it is stuck, not slow.
constexpr std::uint64_t kStuckPumps = 10'000'000;

}  // namespace

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), timeline_(options_.start), drain_(recording_sink()) {
    if (options_.more_keys) timeline_.set_more_keys([this] { options_.more_keys(*this); });
}

// The sound as time moves: kept when asked for, and passed on to the audio sink.
AudioSink HeadlessHost::recording_sink() {
    if (!options_.record_audio) return options_.audio_sink;
    return [this](const std::int16_t* samples, std::size_t count) {
        audio_.insert(audio_.end(), samples, samples + count);
        if (options_.audio_sink) options_.audio_sink(samples, count);
    };
}

void HeadlessHost::key_at(double time, std::string key, Feed feed) {
    timeline_.add_key(microseconds(time), std::move(key), feed);
}

void HeadlessHost::type_at(double time, std::string_view text) {
    for (char c : text) key_at(time, std::string(1, c), Feed::pasted);
}

void HeadlessHost::add_script(const std::vector<ScriptEvent>& events) {
    for (const ScriptEvent& event : events) add_script_event(event);
}

void HeadlessHost::add_script_event(ScriptEvent event) {
    timeline_.add_event(std::move(event));
}

void HeadlessHost::at_time(double time, std::function<void()> action) {
    Timer timer{microseconds(time), std::move(action)};
    auto place = std::upper_bound(timers_.begin(), timers_.end(), timer.time_us,
                                  [](std::int64_t t, const Timer& x) { return t < x.time_us; });
    timers_.insert(place, std::move(timer));
}

void HeadlessHost::attach(Screen&, Keyboard& keyboard, NoteQueue& queue) {
    timeline_.attach(keyboard);
    queue_ = &queue;
}

void HeadlessHost::detach() {
    timeline_.detach();
    queue_ = nullptr;
}

double HeadlessHost::now() {
    return timeline_.now();
}

TimeOfDay HeadlessHost::time_of_day() {
    return timeline_.time_of_day();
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
    timeline_.deliver_due_keys();
}

void HeadlessHost::wait_until(double deadline, bool wake_on_key) {
    check_quit();
    count_stuck();
    const std::int64_t end = first_microsecond_at(deadline);
    std::int64_t target = timeline_.wait_end(end, wake_on_key);
    // A timer may put keys down (a test's player answering what it sees), so a wait woken
    // by keys looks at them again after each one.
    while (!timers_.empty() && timers_.front().time_us <= target) {
        fire_next_timer();
        target = timeline_.wait_end(end, wake_on_key);
    }
    advance_to(target);
    timeline_.deliver_due_keys();
}

void HeadlessHost::fire_next_timer() {
    Timer timer = std::move(timers_.front());
    timers_.erase(timers_.begin());
    if (timer.time_us > timeline_.now_us()) advance_to(timer.time_us);
    timer.action();
}

void HeadlessHost::advance_to(std::int64_t time_us) {
    std::int64_t limit = microseconds(options_.until);
    bool over = time_us >= limit;
    if (over) time_us = limit;
    while (!timers_.empty() && timers_.front().time_us <= time_us) fire_next_timer();
    if (time_us > timeline_.now_us()) pumps_without_time_ = 0;
    timeline_.advance_to(time_us);
    if (queue_) {
        drain_.drain_to(*queue_, Timeline::sample_at(timeline_.now_us(), options_.sample_rate));
    }
    if (over) throw QuitRequested{};
}

}  // namespace brax
