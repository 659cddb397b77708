// The SDL window. The game's thread draws into the screen's indexed framebuffer; the window
// shows it through the presenter only when a picture is due, at most once a display frame,
// so a palette write recolours the whole picture at once. The text cursor is drawn over the
// presented picture, never into the framebuffer, and its blink makes a picture due.
#include "platform/sdl_video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/quiet_stderr.h"
#include "platform/sdl_keys.h"
#include "services/screen.h"

namespace brax {
namespace {

constexpr int kLogicalW = kPresentedWidth, kLogicalH = kPresentedHeight;

[[noreturn]] void no_window() {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
}

void press(const SdlVideo::KeySink& sink, const std::vector<KeyPress>& presses) {
    if (!sink) return;
    for (const KeyPress& p : presses) sink(p);
}

}  // namespace

SdlVideo::SdlVideo(Settings settings)
    : settings_(std::move(settings)), keys_(std::make_unique<SdlKeys>()) {
    try {
        open_window();
    } catch (...) {
        release();
        throw;
    }
    SDL_StartTextInput();
}

SdlVideo::~SdlVideo() {
    release();
}

void SdlVideo::release() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlVideo::open_window() {
    SDL_Rect usable{0, 0, kLogicalW, kLogicalH};
    bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    // Room is left for the window's title bar and borders.
    constexpr int kDecorations = 64;
    int fits = std::max(1, std::min(usable.w / kLogicalW, (usable.h - kDecorations) / kLogicalH));
    int scale = settings_.scale == 0 ? std::min(fits, 4) : settings_.scale;
    if (known && scale > fits) {
        std::fprintf(stderr,
                     "brax3d: warning: --scale %d does not fit the desktop (%d x %d); using "
                     "--scale %d\n",
                     scale, usable.w, usable.h, fits);
        scale = fits;
    }
    window_w_ = kLogicalW * scale;
    window_h_ = kLogicalH * scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    QuietStderr quiet;  // the graphics driver's own complaints; ours come in one line
    window_ = SDL_CreateWindow("Brax Volto 3D", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               window_w_, window_h_, flags);
    if (!window_) no_window();
    // Smaller than the picture is allowed, down to half its size, where smoothing it still
    // lets every pixel count: it is then shown whole, scaled down.
    SDL_SetWindowMinimumSize(window_, kLogicalW / 2, kLogicalH / 2);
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
    // The presented picture, the same 4:3 image in both modes, centred with black around it;
    // fit_picture picks its scale.
    SDL_RenderSetLogicalSize(renderer_, kLogicalW, kLogicalH);
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
        picture_.set_frame_seconds(1.0 / mode.refresh_rate);
    }
}

void SdlVideo::attach(Screen& screen, KeySink keys) {
    screen_ = &screen;
    sink_ = std::move(keys);
}

void SdlVideo::detach() {
    screen_ = nullptr;
    sink_ = nullptr;
}

SdlVideo::Event SdlVideo::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return Event::close;
        case SDL_KEYDOWN:
            key_event(event.key);
            return Event::handled;
        case SDL_TEXTINPUT:
            text_event(event.text.text);
            return Event::handled;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return Event::close;
            exposed_ = true;  // resized, shown, uncovered: paint again
            return Event::handled;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            exposed_ = true;
            return Event::handled;
        default:
            return Event::not_mine;
    }
}

void SdlVideo::key_event(const SDL_KeyboardEvent& event) {
    SDL_Keycode sym = event.keysym.sym;
    Uint16 mod = event.keysym.mod;
    // Alt+Enter and F11 belong to the window; the game never sees them.
    if (((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) || sym == SDLK_F11) {
        if (!event.repeat) toggle_fullscreen();
        return;
    }
    // Shift, Ctrl, Alt and keys without a poll string still count as a key going down.
    press(sink_, keys_->key_down(sym, mod, event.repeat != 0));
}

void SdlVideo::text_event(const char* utf8) {
    press(sink_, keys_->text(utf8));
}

void SdlVideo::toggle_fullscreen() {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, window_w_, window_h_);
    } else {
        SDL_GetWindowSize(window_, &window_w_, &window_h_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    exposed_ = true;
}

// In a window that holds the picture once or more, the picture goes at the largest whole
// multiple that fits, each pixel a square of pixels. A smaller window shows the whole picture
// scaled down as far as it takes, and smoothed: a pixel of the window blends the two nearest
// rows and columns, so at half size or more every pixel counts and the room's one-pixel walls
// and the strokes of the text stay, fainter, instead of every other row and column going.
void SdlVideo::fit_picture() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || (w == output_w_ && h == output_h_)) {
        return;
    }
    output_w_ = w;
    output_h_ = h;
    const bool whole = w >= kLogicalW && h >= kLogicalH;
    SDL_RenderSetIntegerScale(renderer_, whole ? SDL_TRUE : SDL_FALSE);
    SDL_SetTextureScaleMode(texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

double SdlVideo::next_present(double now) {
    if (!screen_) return std::numeric_limits<double>::infinity();
    return picture_.next_present(*screen_, now, exposed_);
}

void SdlVideo::present(double now) {
    if (!screen_) return;
    if (!texture_) {
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kPresentedWidth, kPresentedHeight);
        if (!texture_) throw std::runtime_error(std::string("cannot draw: ") + SDL_GetError());
    }
    fit_picture();
    const Image& image = picture_.present(*screen_, now);
    SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    exposed_ = false;
}

}  // namespace brax
