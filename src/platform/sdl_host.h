// The SDL2 host: SDL itself, the run's clock paced to the real one, and the waits, over a
// window and a sound device.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/key_script.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_video.h"
#include "platform/timeline.h"
#include "services/host.h"

union SDL_Event;

namespace brax {

// The window runs on the same clock as the headless twin: now() is the run's own time,
// which moves only in waits, each wait ending at its deadline or at the moment of the run a
// key went down at, and every wait sleeps until the real moment its end stands for. The
// time of day counts on from the start time, and the note queue is played by that clock on
// the game's thread. So a run in the window is the same function of its start time and its
// keys' moments as a headless run: a recording of them plays it again anywhere.
class SdlHost : public Host {
  public:
    struct Settings {
        bool fullscreen = false;
        int scale = 0;  // window size scale x 640 by scale x 480; 0 picks one to fit the desktop
        bool mute = false;
        // The accelerated renderer with vsync instead of SDL's own software renderer.
        bool vsync = false;
        // Given every sample of the run, on the game's thread, in order.
        AudioSink audio_sink;
        // When set and true, the run ends at its next wait (a signal arrived).
        const std::atomic<bool>* quit = nullptr;
        // Readable when a quit signal arrives: a sleeping wait wakes on it (quit_signal_fd).
        int quit_fd = -1;
        // Told each time a picture has gone to the display, with the moment of the run it shows.
        std::function<void(double)> on_present;
        // The time of day when the run starts; by default the time of day now.
        std::optional<TimeOfDay> start;
        // A recording played back: `playback` gives its keys one after another in time order
        // (none at its end), each to go down at its moment, and the run ends at `stop`. The
        // keyboard is ignored meanwhile, but for Escape, which ends the run as closing the
        // window does.
        std::function<std::optional<ScriptEvent>()> playback;
        std::optional<double> stop;
        // Told of each key the player presses, with the moment of the run it goes down at,
        // and of the moment a closed window or a signal ends the run: what a recording holds.
        std::function<void(const ScriptEvent&)> on_key;
        std::function<void(double)> on_stop;
    };

    // Opens the window; throws std::runtime_error "cannot open a window: ..." when there is
    // none to be had. A missing sound device only costs a warning.
    explicit SdlHost(Settings settings);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override;
    // The sound is played to the present and the device stops, so the sound of the run is
    // whole before the outputs close; then the window lets go of the picture and the keys.
    void detach() override;
    double now() override;
    TimeOfDay time_of_day() override;
    void pump() override;
    void wait_until(double deadline, bool wake_on_key) override;
    int sample_rate() const override { return SdlAudio::kSampleRate; }

    // The time of day the run started at: the start time of its recording.
    const TimeOfDay& start_time() const { return timeline_.start(); }
    SdlAudio::Stats audio_stats() const { return audio_.stats(); }

  private:
    // SDL's video and events: started before the window opens, quit after it has closed.
    class Library {
      public:
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };
    class QuitWatch;

    double real_now() const;
    std::int64_t run_moment(double real) const;
    std::int64_t unseen_moment() const;
    double real_moment(std::int64_t run_us) const;
    void catch_up();
    void handle_events(bool fresh);
    void handle(const SDL_Event& event);
    void key_pressed(const KeyPress& press);
    void request_quit();
    void play_sound_to(std::int64_t run_us);
    double picture_due();
    void present_if_due(double real, std::int64_t latest);
    double next_wake(double real, double end);
    bool sleep_until(double real);

    Settings settings_;
    Library library_;
    std::uint64_t start_counter_;
    double counter_rate_;
    SdlVideo video_;
    SdlAudio audio_;
    Timeline timeline_;
    double offset_ = 0.0;        // the real clock's reading at the run's moment 0
    std::int64_t quit_at_ = -1;  // the moment the run ends, once asked to
    double last_pump_ = -1.0;    // when pump() last read the events, on the real clock
    std::unique_ptr<QuitWatch> quit_watch_;
};

}  // namespace brax
