// The SDL2 host: SDL itself, the clock, and the waits, over a window and a sound device.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/clock_drain.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_video.h"
#include "services/host.h"

union SDL_Event;

namespace brax {

class SdlHost : public Host {
  public:
    struct Settings {
        bool fullscreen = false;
        int scale = 0;  // window size scale x 640 by scale x 480; 0 picks one to fit the desktop
        bool mute = false;
        // The accelerated renderer with vsync instead of SDL's own software renderer.
        bool vsync = false;
        // Given every sample the run plays, on the game's thread, in order.
        AudioSink audio_sink;
        // When set and true, the next poll or wait throws QuitRequested (a signal arrived).
        const std::atomic<bool>* quit = nullptr;
        // Told each time a picture has gone to the display (for the trace).
        std::function<void()> on_present;
    };

    // Opens the window; throws std::runtime_error "cannot open a window: ..." when there is
    // none to be had. A missing sound device only costs a warning.
    explicit SdlHost(Settings settings);
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override;
    // The sound device stops first and hands on what it played, so the sound of the run is
    // whole before the outputs close; then the window lets go of the picture and the keys.
    void detach() override;
    double now() override;
    TimeOfDay time_of_day() override;
    void pump() override;
    void wait_until(double deadline, bool wake_on_key) override;
    int sample_rate() const override { return SdlAudio::kSampleRate; }

  private:
    // SDL's video and events: started before the window opens, quit after it has closed.
    class Library {
      public:
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };

    void handle_events(bool fresh);
    void handle(const SDL_Event& event);
    void present_if_due(double t);
    double next_wake(double t, double deadline);
    bool sleep_until(double t);

    const std::atomic<bool>* quit_;
    Library library_;
    std::uint64_t start_counter_;
    double counter_rate_;
    SdlVideo video_;
    SdlAudio audio_;
    Keyboard* keyboard_ = nullptr;
    double last_pump_ = -1.0;  // when pump() last read the events
};

}  // namespace brax
