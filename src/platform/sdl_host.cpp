// The SDL2 host. The run keeps its own time, as the headless twin does, and every wait sleeps
// on SDL's event queue until the real moment the wait's end stands for: nothing spins, and
// nothing wakes the program but its deadlines, the display's frames, the sound it feeds, an
// event of the window or a quit signal. The window and the sound device are parts of their
// own; the host starts SDL, keeps the clocks, pumps the events to the part they belong to
// and orders the shutdown.
#include "platform/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/display_watch.h"
#include "platform/quiet_stderr.h"
#include "platform/sdl_keys.h"
#include "platform/time_of_day.h"
#include "services/keyboard.h"

namespace brax {
namespace {

// A run that falls further than this behind the real clock (a stalled machine, a window
// being dragged) carries on from the present instead of racing to catch up, as a paced
// animation does after a slip.
constexpr double kSlip = 0.05;
// How far the run may go ahead of the real clock through waits that no key ends: an enemy's
// turn, a few steps of an animation within a display frame. Pictures and sounds still come
// out at the real moments they stand for.
constexpr double kLead = 0.11;
// SDL counts a wait's timeout in milliseconds, in an int.
constexpr double kLongestSleep = 3600.0;

// SDL falls back to a driver without any display when none is found; unless asked for by
// name (tests do), that is no window at all.
bool windowless_fallback() {
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return (driver == "offscreen" || driver == "dummy") && !(asked && driver == asked);
}

}  // namespace

// Sleeps on the quit signal's pipe and turns a signal into SDL's quit event, which wakes the
// game's thread from whatever wait it sleeps in.
class SdlHost::QuitWatch {
  public:
    explicit QuitWatch(int quit_fd) {
        if (pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        thread_ = std::thread([quit_fd, stop = stop_[0]] { watch(quit_fd, stop); });
    }
    ~QuitWatch() {
        char byte = 's';
        [[maybe_unused]] ssize_t n = write(stop_[1], &byte, 1);
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
    }
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

  private:
    static void watch(int quit_fd, int stop_fd) {
        pollfd fds[2] = {{quit_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        while (poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLIN) == 0) return;
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    int stop_[2] = {-1, -1};
    std::thread thread_;
};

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
    : settings_(std::move(settings)),
      start_counter_(SDL_GetPerformanceCounter()),
      counter_rate_(static_cast<double>(SDL_GetPerformanceFrequency())),
      video_({settings_.fullscreen, settings_.scale, settings_.vsync}),
      audio_(settings_.mute, settings_.audio_sink),
      timeline_(settings_.start ? *settings_.start : local_time_of_day()) {
    if (settings_.playback) {
        timeline_.set_more_keys([this] {
            if (std::optional<ScriptEvent> e = settings_.playback()) {
                timeline_.add_event(std::move(*e));
            }
        });
        if (settings_.stop) quit_at_ = microseconds(*settings_.stop);
    }
    if (settings_.quit_fd >= 0) quit_watch_ = std::make_unique<QuitWatch>(settings_.quit_fd);
}

SdlHost::~SdlHost() = default;

void SdlHost::attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) {
    timeline_.attach(keyboard);
    video_.attach(screen, [this](const KeyPress& press) { key_pressed(press); });
    audio_.attach(queue);
    video_.present(real_now());
}

void SdlHost::detach() {
    audio_.detach(Timeline::sample_at(timeline_.now_us(), SdlAudio::kSampleRate));
    video_.detach();
    timeline_.detach();
}

double SdlHost::now() {
    return timeline_.now();
}

TimeOfDay SdlHost::time_of_day() {
    return timeline_.time_of_day();
}

double SdlHost::real_now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_counter_) / counter_rate_;
}

std::int64_t SdlHost::run_moment(double real) const {
    return microseconds(real - offset_);
}

double SdlHost::real_moment(std::int64_t run_us) const {
    return static_cast<double>(run_us) / 1e6 + offset_;
}

// Between waits the real clock stands a little past the run's moment: by what the program
// computed since its last wait. A slip beyond kSlip is let go.
void SdlHost::catch_up() {
    const double late = real_now() - real_moment(timeline_.now_us());
    if (late > kSlip) offset_ += late;
}

// The moment of the run the real clock stands for now, but never at or before the moment the
// keyboard was last looked at, where a headless replay would have handed over a key already.
std::int64_t SdlHost::unseen_moment() const {
    return std::max(run_moment(real_now()), timeline_.last_look_us() + 1);
}

// A key goes down at the unseen moment, and never before the key ahead of it. Once the run
// is ending, no key goes down any more.
void SdlHost::key_pressed(const KeyPress& press) {
    if (settings_.playback) {
        if (press.key == keys::escape && !press.repeat) request_quit();
        return;
    }
    if (quit_at_ >= 0) return;
    const std::int64_t at = std::max(unseen_moment(), timeline_.last_key_us());
    timeline_.add_key(at, press.key, press.repeat ? Timeline::Feed::repeat : Timeline::Feed::typed);
    if (settings_.on_key) {
        settings_.on_key({static_cast<double>(at) / 1e6, press.key, false, press.repeat});
    }
}

// The run ends at the first wait that reaches this moment, as a headless run ends at its
// time limit. A playback ends at its recording's stop unless Escape or a close comes
// sooner; the player's own run ends no sooner than the last key put down.
void SdlHost::request_quit() {
    if (settings_.playback) {
        quit_at_ = quit_at_ >= 0 ? std::min(quit_at_, unseen_moment()) : unseen_moment();
        return;
    }
    if (quit_at_ >= 0) return;
    quit_at_ = std::max(unseen_moment(), timeline_.last_key_us());
    if (settings_.on_stop) settings_.on_stop(static_cast<double>(quit_at_) / 1e6);
}

// Reading the X connection is the dearest part of an idle poll, so it is read once per
// look: `fresh` says the caller has just read it (SDL_WaitEventTimeout does).
void SdlHost::handle_events(bool fresh) {
    if (!fresh) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event);
    }
    if (settings_.quit && settings_.quit->load()) request_quit();
}

void SdlHost::handle(const SDL_Event& event) {
    switch (video_.handle(event)) {
        case SdlVideo::Event::close:
            request_quit();
            break;
        case SdlVideo::Event::not_mine:
            audio_.handle(event);
            break;
        case SdlVideo::Event::handled:
            break;
    }
}

void SdlHost::play_sound_to(std::int64_t run_us) {
    audio_.drain_to(Timeline::sample_at(run_us, SdlAudio::kSampleRate),
                    Timeline::sample_at(run_moment(real_now()), SdlAudio::kSampleRate));
}

// The picture shows the run at its present moment, so it goes out no sooner than that
// moment's real one, and at most once a display frame; a picture that changes by itself
// goes out when it is due.
double SdlHost::picture_due() {
    const double due = video_.next_present(real_now());
    if (due == std::numeric_limits<double>::infinity()) return due;
    return std::max(due, real_moment(timeline_.now_us()));
}

// `latest` is the last moment of the run the picture can stand for: the end of the wait.
void SdlHost::present_if_due(double real, std::int64_t latest) {
    if (real < picture_due()) return;
    video_.present(real_now());
    if (settings_.on_present) {
        const std::int64_t shown = std::clamp(run_moment(real), timeline_.now_us(), latest);
        settings_.on_present(static_cast<double>(shown) / 1e6);
    }
}

void SdlHost::pump() {
    catch_up();
    handle_events(false);
    last_pump_ = real_now();
    timeline_.deliver_due_keys();
    play_sound_to(timeline_.now_us());
    present_if_due(real_now(), timeline_.now_us());
}

// The next real moment a wait must look up: its end, a picture to show (a change, the text
// cursor's blink), sound to hand on.
double SdlHost::next_wake(double real, double end) {
    double wake = std::min(end, picture_due());
    if (double feed = audio_.seconds_until_feed(); feed >= 0.0) wake = std::min(wake, real + feed);
    return wake;
}

// Returns true when it read the X connection on the way (an event or the timeout woke it).
bool SdlHost::sleep_until(double real) {
    double left = std::min(real - real_now(), kLongestSleep);
    if (left <= 0.0) return false;
    if (left >= 0.001) {
        // Whole milliseconds, rounded up so that one sleep reaches the moment; the waits end
        // at the moments of the run's own schedule, so the overshoot does not add up. Wakes
        // early on any event (a quit signal included); the caller's loop handles it and
        // sleeps again.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
        return true;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(left));
    return false;
}

void SdlHost::wait_until(double deadline, bool wake_on_key) {
    // A poll has usually just read the events: the first look needs no second read.
    bool fresh = real_now() - last_pump_ < 0.001;
    catch_up();
    handle_events(fresh);
    const std::int64_t end = first_microsecond_at(deadline);
    std::int64_t target = timeline_.wait_end(end, wake_on_key);
    for (;;) {
        if (quit_at_ >= 0 && target >= quit_at_) {
            timeline_.advance_to(quit_at_);
            play_sound_to(quit_at_);
            throw QuitRequested{};
        }
        const double real = real_now();
        const double due = real_moment(target);
        play_sound_to(std::min(target, run_moment(real)));
        present_if_due(real, target);
        if (real >= due) break;
        // A short wait that no key ends and no picture needs shown within ends at once: the
        // run goes a little ahead of the real clock, and a later wait sleeps for both. A key
        // pressed meanwhile goes down after the end of this one, where the keyboard is
        // looked at next.
        if (!wake_on_key && due - real <= kLead && picture_due() > due) break;
        fresh = sleep_until(next_wake(real, due));
        handle_events(fresh);
        // A key that went down meanwhile may end the wait sooner.
        target = timeline_.wait_end(end, wake_on_key);
    }
    timeline_.advance_to(target);
    play_sound_to(target);
    timeline_.deliver_due_keys();
}

}  // namespace brax
