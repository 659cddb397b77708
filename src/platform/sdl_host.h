// The SDL2 host: a resizable window showing the picture at 4:3, key events, and the note
// queue played by the audio device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace brax {

class SdlKeys;

class SdlHost : public Host {
  public:
    struct Settings {
        bool fullscreen = false;
        int scale = 0;  // window size scale x 640 by scale x 480; 0 picks one to fit the desktop
        bool mute = false;
        // The accelerated renderer with vsync instead of SDL's own software renderer.
        bool vsync = false;
        // Given every sample the run plays, on the game's thread, in order.
        std::function<void(const std::int16_t*, std::size_t)> audio_sink;
        // When set and true, the next poll or wait throws QuitRequested (a signal arrived).
        const std::atomic<bool>* quit = nullptr;
        // Told each time a picture has gone to the display (for the trace).
        std::function<void()> on_present;
    };

    // Opens the window; throws std::runtime_error "cannot open a window: ..." when there is
    // none to be had. A missing sound device only costs a warning.
    explicit SdlHost(Settings settings);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override;
    void detach() override;
    double now() override;
    TimeOfDay time_of_day() override;
    void pump() override;
    void wait_until(double deadline, bool wake_on_key) override;
    int sample_rate() const override { return kSampleRate; }

    // Closes the audio device, handing what it played to the audio sink. The machine's
    // destructor does it through detach(); call it earlier to flush the sound before then.
    void stop_audio();

  private:
    static constexpr int kSampleRate = 44100;

    void open_window();
    void open_audio();
    void lose_audio();
    void close_audio_device();
    static void audio_callback(void* self, std::uint8_t* stream, int bytes);
    void handle_events(bool fresh);
    void handle(const SDL_Event& event);
    void key_event(const SDL_KeyboardEvent& event);
    void text_event(const char* utf8);
    void toggle_fullscreen();
    void feed_audio();
    bool picture_due(double t) const;
    void present();
    double next_wake(double t, double deadline) const;
    bool sleep_until(double t);

    Settings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_w_ = 0, texture_h_ = 0;
    std::vector<std::uint32_t> argb_;
    std::uint64_t start_counter_ = 0;
    double counter_rate_ = 1.0;
    double frame_seconds_ = 1.0 / 60.0;
    double last_present_ = -1.0;
    double last_pump_ = -1.0;  // when pump() last read the events
    std::uint64_t shown_version_ = ~std::uint64_t{0};
    bool exposed_ = true;                  // the window needs painting whatever the screen did
    int window_w_ = 640, window_h_ = 480;  // the size to restore after fullscreen

    Screen* screen_ = nullptr;
    Keyboard* keyboard_ = nullptr;
    std::unique_ptr<SdlKeys> keys_;  // key-down and text events joined into key presses
    NoteQueue* queue_ = nullptr;

    // Sound. With a device the callback plays the queue (and keeps what it played when a
    // sink wants it); without one the game's thread drains the queue by the clock.
    std::uint32_t audio_device_ = 0;
    std::int64_t silent_samples_done_ = 0;
    std::vector<std::int16_t> scratch_;
    std::mutex recorded_mutex_;
    std::vector<std::int16_t> recorded_;
};

}  // namespace brax
