// The SDL window: the presented picture at a whole multiple of its size (whole and scaled
// down in a window too small for it), at most once a display frame, the blinking text cursor
// over it while a line is typed; key and text events for the keyboard; Alt+Enter and F11 for
// fullscreen.
#pragma once

#include <functional>
#include <memory>

#include "platform/cursor_overlay.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace brax {

class Screen;
class SdlKeys;
struct KeyPress;

class SdlVideo {
  public:
    struct Settings {
        bool fullscreen = false;
        int scale = 0;  // window size scale x 640 by scale x 480; 0 picks one to fit the desktop
        bool vsync = false;  // the accelerated renderer with vsync instead of SDL's software one
    };

    // Opens the window on SDL's video, which must be running; throws std::runtime_error
    // "cannot open a window: ..." when there is none to be had.
    explicit SdlVideo(Settings settings);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Where the window's key presses go.
    using KeySink = std::function<void(const KeyPress&)>;

    // The picture shown and the keys handed on, from now until detach.
    void attach(Screen& screen, KeySink keys);
    void detach();

    enum class Event { not_mine, handled, close };
    // One event of the window: key presses go to the sink; `close` is the player closing
    // the window.
    Event handle(const SDL_Event& event);

    // The moment the next picture is due, from the screen and its text cursor at `now` (the
    // real clock): one display frame after the last picture when the display no longer
    // shows them as they are (or the window needs painting again); the cursor's next blink
    // when only that will change them; infinity when nothing will. A wait sleeps no longer.
    double next_present(double now);
    // Shows the picture with the text cursor over it; the next frame counts from `now` (the
    // real clock).
    void present(double now);

  private:
    void open_window();
    void release();
    void key_event(const SDL_KeyboardEvent& event);
    void text_event(const char* utf8);
    void toggle_fullscreen();
    void fit_picture();

    Settings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    DisplayedPicture picture_;
    bool exposed_ = true;                  // the window needs painting whatever the screen did
    int window_w_ = 640, window_h_ = 480;  // the size to restore after fullscreen
    int output_w_ = 0, output_h_ = 0;      // the size the picture was last fitted to
    Screen* screen_ = nullptr;
    KeySink sink_;
    std::unique_ptr<SdlKeys> keys_;  // key-down and text events joined into key presses
};

}  // namespace brax
