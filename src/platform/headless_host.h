// The headless twin of the SDL host: a virtual clock that moves only when the program waits,
// scripted key events, and the note queue drained in virtual time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock_drain.h"
#include "platform/key_script.h"
#include "platform/timeline.h"
#include "services/host.h"

namespace brax {

class HeadlessHost : public Host {
  public:
    struct Options {
        TimeOfDay start{12, 0, 0, 0};  // time of day when the virtual clock starts
        double until = 3600.0;         // virtual seconds after which waits throw QuitRequested
        int sample_rate = 44100;
        bool record_audio = false;  // keep every rendered sample (see audio())
        // Given every rendered sample as time moves, in order (for a WAV file of the run).
        AudioSink audio_sink;
        // When set and true, the next poll or wait throws QuitRequested (a signal arrived).
        const std::atomic<bool>* quit = nullptr;
        // Keys read as the clock reaches them, so a long script never sits in memory as
        // events: called when every key given so far has gone down, it adds the next ones
        // (none when the script has ended).
        std::function<void(HeadlessHost&)> more_keys;
    };

    HeadlessHost();
    explicit HeadlessHost(Options options);
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // How a scripted key reaches the keyboard: typed, pasted or as a held key's repeat.
    using Feed = Timeline::Feed;

    // A key goes down at virtual second `time`; `key` is its poll string ("" for a
    // modifier). Keys must be added in non-decreasing time order.
    void key_at(double time, std::string key, Feed feed = Feed::typed);
    // The characters of `text` go down one after another at `time`, pasted: a line longer
    // than the keyboard's buffer arrives whole as the program reads it.
    void type_at(double time, std::string_view text);
    // The events of a key script: its keys typed, the characters of its "type" lines pasted,
    // its repeats as a held key's.
    void add_script(const std::vector<ScriptEvent>& events);
    void add_script_event(ScriptEvent event);

    // Called with the virtual time each time the clock is about to move past `time`,
    // with the devices as they stand then (for screenshots at given times).
    void at_time(double time, std::function<void()> action);

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override;
    void detach() override;
    double now() override;
    TimeOfDay time_of_day() override;
    void pump() override;
    void wait_until(double deadline, bool wake_on_key) override;
    int sample_rate() const override { return options_.sample_rate; }

    const std::vector<std::int16_t>& audio() const { return audio_; }
    std::size_t pending_keys() const { return timeline_.pending_keys(); }

  private:
    struct Timer {
        std::int64_t time_us;
        std::function<void()> action;
    };
    void fire_next_timer();
    void advance_to(std::int64_t time_us);
    AudioSink recording_sink();
    void check_quit() const;
    void count_stuck();

    Options options_;
    Timeline timeline_;
    NoteQueue* queue_ = nullptr;
    ClockDrain drain_;
    std::vector<Timer> timers_;
    std::vector<std::int16_t> audio_;
    std::uint64_t pumps_without_time_ = 0;
};

}  // namespace brax
