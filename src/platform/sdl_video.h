// The SDL window: the presented picture at a whole multiple of its size (whole and scaled
// down in a window too small for it), at most once a display frame, the blinking text cursor
// over it while a line is typed; key and text events for the keyboard; Alt+Enter and F11 for
// fullscreen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/cursor_overlay.h"
#include "platform/image.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace brax {

class Keyboard;
class Screen;
class SdlKeys;

class SdlVideo {
  public:
    struct Settings {
        bool fullscreen = false;
        int scale = 0;  // window size scale x 640 by scale x 480; 0 picks one to fit the desktop
        bool vsync = false;  // the accelerated renderer with vsync instead of SDL's software one
        std::function<void()> on_present;  // told each time a picture has gone to the display
    };

    // Opens the window on SDL's video, which must be running; throws std::runtime_error
    // "cannot open a window: ..." when there is none to be had.
    explicit SdlVideo(Settings settings);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // The picture shown and the keyboard fed, from now until detach.
    void attach(Screen& screen, Keyboard& keyboard);
    void detach();

    // One event of the window: keys go to the keyboard; a close request throws
    // QuitRequested. Returns false for events that are not the window's.
    bool handle(const SDL_Event& event);

    // The moment the next picture is due, from the screen and its text cursor at `now` (the
    // host's clock): one display frame after the last picture when the display no longer
    // shows them as they are (or the window needs painting again); the cursor's next blink
    // when only that will change them; infinity when nothing will. A wait sleeps no longer.
    double next_present(double now);
    // Shows the picture with the text cursor over it; the next frame counts from `now`.
    void present(double now);

  private:
    void open_window();
    void release();
    void key_event(const SDL_KeyboardEvent& event);
    void text_event(const char* utf8);
    void toggle_fullscreen();
    void fit_picture();
    // The moment from which the next picture may go out: one display frame after the last.
    double next_frame() const { return last_present_ + frame_seconds_; }

    Settings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Image image_;  // the presented picture, kept between frames
    CursorBlink blink_;
    std::optional<CursorMark> shown_cursor_;  // the cursor as drawn on the display
    double frame_seconds_ = 1.0 / 60.0;
    double last_present_ = -1.0;
    std::uint64_t shown_version_ = ~std::uint64_t{0};
    bool exposed_ = true;                  // the window needs painting whatever the screen did
    int window_w_ = 640, window_h_ = 480;  // the size to restore after fullscreen
    int output_w_ = 0, output_h_ = 0;      // the size the picture was last fitted to
    Screen* screen_ = nullptr;
    Keyboard* keyboard_ = nullptr;
    std::unique_ptr<SdlKeys> keys_;  // key-down and text events joined into key presses
};

}  // namespace brax
