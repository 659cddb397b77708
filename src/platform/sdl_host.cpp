// The SDL2 host. The game's thread draws into the screen's indexed framebuffer; the host turns
// it into colours with the palette of the moment only when presenting, at most once a display
// frame, so a palette write recolours the whole picture at once. Every wait sleeps on SDL's
// event queue with a deadline: nothing spins, and a quit request is noticed within 50 ms.
#include "platform/sdl_host.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/sdl_keys.h"
#include "services/keyboard.h"
#include "services/note_queue.h"
#include "services/picture.h"
#include "services/screen.h"

namespace brax {
namespace {

constexpr int kLogicalW = 640, kLogicalH = 480;  // the 4:3 monitor both modes fill
constexpr double kQuitCheck = 0.05;              // longest sleep before looking at the quit flag
constexpr int kAudioBufferFrames = 1024;         // about 23 ms at 44100 Hz

// Libraries under SDL (ALSA, the Wayland probe) write their own complaints to stderr while
// devices are looked for. The program reports a missing device in one line of its own, so
// stderr is closed off while SDL searches.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

// SDL falls back to a driver without any display when none is found; unless asked for by
// name (tests do), that is no window at all.
bool windowless_fallback() {
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return (driver == "offscreen" || driver == "dummy") && !(asked && driver == asked);
}

[[noreturn]] void no_window() {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
}

void press(Keyboard* keyboard, const std::vector<KeyPress>& presses) {
    if (!keyboard) return;
    for (const KeyPress& p : presses) {
        if (p.repeat) {
            keyboard->key_repeat(p.key);
        } else {
            keyboard->key_down(p.key);
        }
    }
}

}  // namespace

SdlHost::SdlHost(Settings settings)
    : settings_(std::move(settings)), keys_(std::make_unique<SdlKeys>()) {
    // The program has its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    {
        QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) no_window();
    }
    if (windowless_fallback()) {
        SDL_Quit();
        throw std::runtime_error("cannot open a window: no display found (is DISPLAY set?)");
    }
    start_counter_ = SDL_GetPerformanceCounter();
    counter_rate_ = static_cast<double>(SDL_GetPerformanceFrequency());
    try {
        open_window();
    } catch (...) {
        SDL_Quit();
        throw;
    }
    if (!settings_.mute) open_audio();
    SDL_StartTextInput();
}

SdlHost::~SdlHost() {
    stop_audio();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlHost::open_window() {
    int scale = settings_.scale;
    if (scale == 0) {
        SDL_Rect usable{0, 0, kLogicalW, kLogicalH};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Room is left for the window's title bar and borders.
        constexpr int kDecorations = 64;
        scale =
            std::clamp(std::min(usable.w / kLogicalW, (usable.h - kDecorations) / kLogicalH), 1, 4);
    }
    window_w_ = kLogicalW * scale;
    window_h_ = kLogicalH * scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Brax Volto 3D", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               window_w_, window_h_, flags);
    if (!window_) no_window();
    SDL_SetWindowMinimumSize(window_, kLogicalW, kLogicalH);
    // SDL's own software renderer by default: a 640 x 480 picture that changes a few times a
    // second needs no graphics card, and where OpenGL is emulated on the CPU (virtual
    // machines, Xvfb) the accelerated path costs several times the memory and CPU. With
    // --vsync (or SDL_RENDER_DRIVER naming a driver) the accelerated renderer waits for the
    // display's vertical sync. Either way a picture goes out at most once a frame.
    if (settings_.vsync || SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer_) {
        // The window's own framebuffer too, or SDL puts an OpenGL texture behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) no_window();
    // Both modes fill the same 4:3 area: mode 12 with square pixels, 320x200 stretched.
    SDL_RenderSetLogicalSize(renderer_, kLogicalW, kLogicalH);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        frame_seconds_ = 1.0 / mode.refresh_rate;
    }
}

void SdlHost::open_audio() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferFrames;
    want.callback = &SdlHost::audio_callback;
    want.userdata = this;
    std::string problem;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = SDL_GetError();
        } else {
            // No changes allowed: SDL converts to whatever the device wants, so the queue is
            // always rendered at 44100 Hz, exactly as the headless host renders it.
            audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (audio_device_ == 0) {
                problem = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "brax3d: warning: no sound device (%s); playing silent\n",
                     problem.c_str());
    }
}

void SdlHost::close_audio_device() {
    SDL_CloseAudioDevice(audio_device_);
    feed_audio();  // what the device played since the last look goes to the sink
    audio_device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlHost::stop_audio() {
    if (audio_device_ != 0) {
        close_audio_device();
    } else {
        feed_audio();  // the silent queue catches up with the clock
    }
    queue_ = nullptr;
}

// A device that goes away (unplugged headphones) stops taking tones off the queue; the
// clock takes over, so a caller waiting for room is not left waiting forever.
void SdlHost::lose_audio() {
    std::fprintf(stderr, "brax3d: warning: the sound device went away; playing silent\n");
    close_audio_device();
    silent_samples_done_ = static_cast<std::int64_t>(now() * kSampleRate);
}

void SdlHost::audio_callback(void* self, std::uint8_t* stream, int bytes) {
    auto* host = static_cast<SdlHost*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    auto count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    if (!host->queue_) {
        std::fill(out, out + count, std::int16_t{0});
        return;
    }
    host->queue_->render(out, count);
    if (host->settings_.audio_sink) {
        std::lock_guard lock(host->recorded_mutex_);
        host->recorded_.insert(host->recorded_.end(), out, out + count);
    }
}

void SdlHost::attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) {
    screen_ = &screen;
    keyboard_ = &keyboard;
    if (audio_device_ != 0) {
        SDL_LockAudioDevice(audio_device_);
        queue_ = &queue;
        SDL_UnlockAudioDevice(audio_device_);
        SDL_PauseAudioDevice(audio_device_, 0);
    } else {
        queue_ = &queue;
    }
    present();
}

void SdlHost::detach() {
    stop_audio();
    screen_ = nullptr;
    keyboard_ = nullptr;
}

double SdlHost::now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_counter_) / counter_rate_;
}

TimeOfDay SdlHost::time_of_day() {
    auto wall = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto since = wall.time_since_epoch();
    auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10;
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
}

// Moves the queue on by the clock when no device does it, and hands on recorded sound.
void SdlHost::feed_audio() {
    if (!queue_) return;
    if (audio_device_ == 0) {
        auto due = static_cast<std::int64_t>(now() * kSampleRate) - silent_samples_done_;
        if (due <= 0) return;
        auto count = static_cast<std::size_t>(due);
        if (settings_.audio_sink) {
            scratch_.resize(count);
            queue_->render(scratch_.data(), count);
            settings_.audio_sink(scratch_.data(), count);
        } else {
            queue_->skip(count);
        }
        silent_samples_done_ += due;
        return;
    }
    if (settings_.audio_sink) {
        {
            std::lock_guard lock(recorded_mutex_);
            scratch_.swap(recorded_);
        }
        if (!scratch_.empty()) settings_.audio_sink(scratch_.data(), scratch_.size());
        scratch_.clear();
    }
}

// Reading the X connection is the dearest part of an idle poll, so it is read once per
// look: `fresh` says the caller has just read it (SDL_WaitEventTimeout does).
void SdlHost::handle_events(bool fresh) {
    if (!fresh) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event);
    }
    if (settings_.quit && settings_.quit->load()) throw QuitRequested{};
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw QuitRequested{};
        case SDL_KEYDOWN:
            key_event(event.key);
            break;
        case SDL_TEXTINPUT:
            text_event(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw QuitRequested{};
            exposed_ = true;  // resized, shown, uncovered: paint again
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!event.adevice.iscapture && event.adevice.which == audio_device_) lose_audio();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            exposed_ = true;
            break;
        default:
            break;
    }
}

void SdlHost::key_event(const SDL_KeyboardEvent& event) {
    SDL_Keycode sym = event.keysym.sym;
    Uint16 mod = event.keysym.mod;
    // Alt+Enter and F11 belong to the window; the game never sees them.
    if (((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) || sym == SDLK_F11) {
        if (!event.repeat) toggle_fullscreen();
        return;
    }
    // Shift, Ctrl, Alt and keys without a poll string still count as a key going down.
    press(keyboard_, keys_->key_down(sym, mod, event.repeat != 0));
}

void SdlHost::text_event(const char* utf8) {
    press(keyboard_, keys_->text(utf8));
}

void SdlHost::toggle_fullscreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, window_w_, window_h_);
    } else {
        SDL_GetWindowSize(window_, &window_w_, &window_h_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    exposed_ = true;
}

bool SdlHost::picture_due(double t) const {
    bool changed = exposed_ || (screen_ && screen_->version() != shown_version_);
    return changed && t >= last_present_ + frame_seconds_;
}

void SdlHost::present() {
    if (!screen_) return;
    const int w = screen_->width(), h = screen_->height();
    if (!texture_ || w != texture_w_ || h != texture_h_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) throw std::runtime_error(std::string("cannot draw: ") + SDL_GetError());
        texture_w_ = w;
        texture_h_ = h;
    }
    argb_.resize(static_cast<std::size_t>(w) * h);
    to_argb(*screen_, argb_.data());
    SDL_UpdateTexture(texture_, nullptr, argb_.data(), w * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shown_version_ = screen_->version();
    exposed_ = false;
    last_present_ = now();
    if (settings_.on_present) settings_.on_present();
}

void SdlHost::pump() {
    handle_events(false);
    last_pump_ = now();
    feed_audio();
    if (picture_due(now())) present();
}

// The next moment a wait must look up: the deadline, a picture still to show, the quit flag.
double SdlHost::next_wake(double t, double deadline) const {
    double wake = std::min(deadline, t + kQuitCheck);
    bool changed = exposed_ || (screen_ && screen_->version() != shown_version_);
    if (changed) wake = std::min(wake, last_present_ + frame_seconds_);
    return wake;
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
        feed_audio();
        if (wake_on_key && keyboard_ && keyboard_->key_downs() != downs) return;
        double t = now();
        if (picture_due(t)) present();
        if (t >= deadline) return;
        fresh = sleep_until(next_wake(now(), deadline));
    }
}

}  // namespace brax
