// The run's own time and the keys that go down on it, kept alike by the headless twin and the
// window, so that a run is the same function of its start time and its keys on either host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "services/host.h"

namespace brax {

class Keyboard;

// Time in whole microseconds since the program started, and the time of day it reads from a
// start time. Keys are put down at given microseconds and reach the keyboard only where the
// program looks (a pump, the end of a wait) once their time has come. The headless host
// jumps from wait to wait on it; the window follows the real clock with it.
class Timeline {
  public:
    // How a key reaches the keyboard: typed (dropped when the buffer is full, as a real
    // keyboard drops it), pasted (it waits for room, and the keys due behind it wait with
    // it), or as a held key's repeat (buffered only while the buffer is empty).
    enum class Feed { typed, pasted, repeat };

    explicit Timeline(TimeOfDay start) : start_(start) {}

    void attach(Keyboard& keyboard) { keyboard_ = &keyboard; }
    void detach() { keyboard_ = nullptr; }

    std::int64_t now_us() const { return now_us_; }
    double now() const { return static_cast<double>(now_us_) / 1e6; }
    const TimeOfDay& start() const { return start_; }
    TimeOfDay time_of_day() const;
    // The first sample of the run at `rate` not yet played by `time_us`.
    static std::int64_t sample_at(std::int64_t time_us, int rate) {
        return time_us * rate / 1'000'000;
    }

    // A key goes down at `time_us`; keys come in non-decreasing time order.
    void add_key(std::int64_t time_us, std::string key, Feed feed);
    // A key of a script or a recording: typed, pasted (a character of a "type" line) or a
    // held key's repeat, at its second.
    void add_event(ScriptEvent event);
    // The moment of the last key added so far; 0 before the first.
    std::int64_t last_key_us() const { return last_key_us_; }
    std::size_t pending_keys() const { return keys_.size() - next_key_; }
    // Keys read as the clock reaches them, so a long script never sits in memory as events:
    // called when every key given so far has gone down, `more` adds the next ones with
    // add_key (none when the script has ended).
    void set_more_keys(std::function<void()> more) { more_keys_ = std::move(more); }

    // Where a wait that begins now and runs to `end` ends: at `end`, or at the next key's
    // microsecond when it wakes on keys. Nothing reads the keyboard during a wait, so keys
    // held up by a full buffer cannot wake it.
    std::int64_t wait_end(std::int64_t end, bool wake_on_key) const;
    // Moves the clock on to `time_us`; never back.
    void advance_to(std::int64_t time_us);
    // Hands the keyboard every key due by now: at every pump and at the end of every wait.
    void deliver_due_keys();
    // The moment the keyboard was last handed its due keys, where a replay would have handed
    // over every key due by then; -1 before the first time.
    std::int64_t last_look_us() const { return last_look_us_; }

  private:
    struct Key {
        std::int64_t time_us;
        std::string key;
        Feed feed;
    };
    const Key* next_key() const;
    bool waiting_for_room() const;

    TimeOfDay start_;
    std::function<void()> more_keys_;
    Keyboard* keyboard_ = nullptr;
    std::int64_t now_us_ = 0;
    // Emptied whenever every key in it has gone down; mutable, as the next keys are read
    // when they are first asked for.
    mutable std::vector<Key> keys_;
    mutable std::size_t next_key_ = 0;
    std::int64_t last_key_us_ = 0;
    std::int64_t last_look_us_ = -1;
    bool backlog_ = false;  // due keys are held up behind a paste that found the buffer full
};

}  // namespace brax
