// The SDL2 host. Every wait sleeps on SDL's event queue with a deadline: nothing spins, and a
// quit request is noticed within 50 ms. The window and the sound device are parts of their
// own; the host starts SDL, keeps the clock, pumps the events to the part they belong to and
// orders the shutdown.
#include "platform/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/display_watch.h"
#include "platform/quiet_stderr.h"
#include "platform/time_of_day.h"
#include "services/keyboard.h"

namespace brax {
namespace {

constexpr double kQuitCheck = 0.05;  // longest sleep before looking at the quit flag

// SDL falls back to a driver without any display when none is found; unless asked for by
// name (tests do), that is no window at all.
bool windowless_fallback() {
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return (driver == "offscreen" || driver == "dummy") && !(asked && driver == asked);
}

SdlVideo::Settings video_settings(const SdlHost::Settings& s) {
    return {s.fullscreen, s.scale, s.vsync, s.on_present};
}

}  // namespace

SdlHost::Library::Library() {
    // The program has its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    {
        DisplayWatch watch;  // the display answers in time, and its failures end us cleanly
        QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        }
    }
    if (windowless_fallback()) {
        SDL_Quit();
        throw std::runtime_error("cannot open a window: no display found (is DISPLAY set?)");
    }
}

SdlHost::Library::~Library() {
    SDL_Quit();
}

SdlHost::SdlHost(Settings settings)
    : quit_(settings.quit),
      start_counter_(SDL_GetPerformanceCounter()),
      counter_rate_(static_cast<double>(SDL_GetPerformanceFrequency())),
      video_(video_settings(settings)),
      audio_(settings.mute, std::move(settings.audio_sink)) {}

void SdlHost::attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) {
    keyboard_ = &keyboard;
    video_.attach(screen, keyboard);
    audio_.attach(queue);
    video_.present(now());
}

void SdlHost::detach() {
    audio_.detach(now());
    video_.detach();
    keyboard_ = nullptr;
}

double SdlHost::now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_counter_) / counter_rate_;
}

TimeOfDay SdlHost::time_of_day() {
    return local_time_of_day();
}

// Reading the X connection is the dearest part of an idle poll, so it is read once per
// look: `fresh` says the caller has just read it (SDL_WaitEventTimeout does).
void SdlHost::handle_events(bool fresh) {
    if (!fresh) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event);
    }
    if (quit_ && quit_->load()) throw QuitRequested{};
}

void SdlHost::handle(const SDL_Event& event) {
    if (!video_.handle(event)) audio_.handle(event, now());
}

void SdlHost::present_if_due(double t) {
    if (video_.next_present(t) <= t) video_.present(now());
}

void SdlHost::pump() {
    handle_events(false);
    last_pump_ = now();
    audio_.feed(now());
    present_if_due(now());
}

// The next moment a wait must look up: the deadline, the next picture due (a change still to
// show, the cursor's blink), the quit flag.
double SdlHost::next_wake(double t, double deadline) {
    return std::min({deadline, t + kQuitCheck, video_.next_present(t)});
}

// Returns true when it read the X connection on the way (an event or the timeout woke it).
bool SdlHost::sleep_until(double t) {
    double left = t - now();
    if (left <= 0.0) return false;
    if (left >= 0.001) {
        // Whole milliseconds, rounded up so that one sleep reaches the moment; the pacing
        // of the game's loops schedules from deadlines, so the overshoot does not add up.
        // Wakes early on any event; the caller's loop handles it and sleeps again.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
        return true;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(left));
    return false;
}

void SdlHost::wait_until(double deadline, bool wake_on_key) {
    std::uint64_t downs = keyboard_ ? keyboard_->key_downs() : 0;
    // A poll has usually just read the events: the first look needs no second read.
    bool fresh = now() - last_pump_ < 0.001;
    for (;;) {
        handle_events(fresh);
        audio_.feed(now());
        if (wake_on_key && keyboard_ && keyboard_->key_downs() != downs) return;
        double t = now();
        present_if_due(t);
        if (t >= deadline) return;
        fresh = sleep_until(next_wake(now(), deadline));
    }
}

}  // namespace brax
