// The window's picture on SDL's dummy video driver, at moments the test chooses: the text
// cursor blinking over the presented picture and never in the screen's pixels, the moment
// the next picture is due, and the picture fitted to windows of every size.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/cursor_overlay.h"
#include "platform/presenter.h"
#include "platform/sdl_video.h"
#include "services/keyboard.h"
#include "services/screen.h"

namespace {

using brax::CursorShape;

// A window of its own, at scale 1, and the screen and keyboard it shows and feeds.
class SdlVideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        brax::SdlVideo::Settings settings;
        settings.scale = 1;
        video_ = std::make_unique<brax::SdlVideo>(settings);
        video_->attach(screen_, keyboard_);
        for (Uint32 id = 1; id < 1000 && !window_; ++id) window_ = SDL_GetWindowFromID(id);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        video_.reset();
        SDL_Quit();
    }

    // The window's events, as the host hands them on.
    void handle_events() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) video_->handle(event);
    }

    // The whole window as last presented, borders included, as 0xAARRGGBB pixels.
    brax::Image shown() const {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        EXPECT_NE(surface, nullptr) << SDL_GetError();
        brax::Image image;
        if (!surface) return image;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        image.width = argb->w;
        image.height = argb->h;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            image.pixels.insert(image.pixels.end(), row, row + argb->w);
        }
        SDL_FreeSurface(argb);
        for (std::uint32_t& p : image.pixels) p |= 0xff000000u;
        return image;
    }

    brax::Screen screen_;
    brax::Keyboard keyboard_;
    std::unique_ptr<brax::SdlVideo> video_;
    SDL_Window* window_ = nullptr;
};

// The presented picture of the screen, with the cursor drawn over it when given.
brax::Image picture(const brax::Screen& screen, bool with_cursor) {
    brax::Image image;
    brax::present_picture(screen, image);
    if (with_cursor) brax::draw_cursor(*brax::cursor_mark(screen), image);
    return image;
}

// The text cursor as the window shows it, moment by moment: lit at once wherever it goes,
// dark in the second half of each blink, gone with read_line; the screen's pixels and
// version never change for it, and nothing is due while nothing will change.
TEST_F(SdlVideoTest, TheCursorBlinksOverThePicture) {
    screen_.set_mode(12);
    screen_.set_cursor(28, 40);
    screen_.print_text("Vareza:? abc");
    const std::vector<std::uint8_t> pixels(screen_.pixels().begin(), screen_.pixels().end());
    const auto version = screen_.version();
    constexpr double kNow = 0.0, kNever = INFINITY;
    struct Step {
        const char* what;
        double at;
        void (*change)(brax::Screen&);  // made at `at`, before the window looks
        double due;  // when the next picture is due, seen at `at`: kNow for at `at` or before
        bool lit;    // the cursor in the picture presented then
    };
    const Step steps[] = {
        {"the first picture", 100.0, nullptr, kNow, false},
        {"nothing to show", 100.5, nullptr, kNever, false},
        {"read_line shows the cursor", 101.0,
         [](brax::Screen& s) { s.set_cursor_shape(CursorShape::underline); }, kNow, true},
        {"the lit half: due when it ends", 101.1, nullptr, 101.25, false},
        {"the dark half", 101.25, nullptr, kNow, false},
        {"due when it ends", 101.3, nullptr, 101.5, false},
        {"Left, in the dark half: lit at once", 101.3,
         [](brax::Screen& s) { s.set_cursor(28, 51); }, kNow, true},
        {"Insert: the half block, lit at once", 101.4,
         [](brax::Screen& s) { s.set_cursor_shape(CursorShape::half_block); }, kNow, true},
        {"a blink gone by unseen: lit, due when this half ends", 102.0, nullptr, 102.15, false},
        {"typed and read", 102.1, [](brax::Screen& s) { s.set_cursor_shape(CursorShape::hidden); },
         kNow, false},
        {"hidden: nothing more is due", 103.0, nullptr, kNever, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) step.change(screen_);
        const double due = video_->next_present(step.at);
        if (std::isinf(step.due)) {
            EXPECT_TRUE(std::isinf(due)) << due;
            continue;
        }
        if (step.due != kNow) {
            EXPECT_NEAR(due, step.due, 1e-9);
            continue;
        }
        EXPECT_LE(due, step.at);
        video_->present(step.at);
        EXPECT_TRUE(shown().pixels == picture(screen_, step.lit).pixels);
        EXPECT_EQ(screen_.version(), version);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), screen_.pixels().begin()));
    }
}

// The channels of a pixel, for comparing colours blended by the scaling.
struct Channels {
    int r, g, b;
};
Channels channels(std::uint32_t p) {
    return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
            static_cast<int>(p & 0xff)};
}

// Whatever the window's size, it shows the whole picture at 4:3, centred, with black around
// it: at the largest whole multiple while it holds the picture once or more, scaled down and
// smoothed when it is smaller (down to 320 x 240, the smallest window), never a part of it.
TEST_F(SdlVideoTest, TheWholePictureInAWindowOfAnySize) {
    // Four quadrants in four colours, and two one-pixel white lines in the top left one.
    screen_.set_mode(12);
    screen_.fill_box(0, 0, 319, 239, 1);
    screen_.fill_box(320, 0, 639, 239, 2);
    screen_.fill_box(0, 240, 319, 479, 4);
    screen_.fill_box(320, 240, 639, 479, 14);
    screen_.draw_line(161, 20, 161, 219, 15);
    screen_.draw_line(170, 20, 170, 219, 15);
    const brax::Image want = picture(screen_, false);
    const std::uint32_t quadrant[2][2] = {{want.pixels[0], want.pixels[639]},
                                          {want.pixels[479 * 640], want.pixels.back()}};
    struct Case {
        int w, h;          // asked for; the window is at least 320 x 240
        SDL_Rect picture;  // where the window shows it
        int scale;         // a whole multiple, or 0 for smaller than the picture
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}, 1},      {1280, 960, {0, 0, 1280, 960}, 2},
        {1000, 700, {180, 110, 640, 480}, 1}, {1400, 1000, {60, 20, 1280, 960}, 2},
        {320, 240, {0, 0, 320, 240}, 0},      {400, 240, {40, 0, 320, 240}, 0},
        {480, 480, {0, 60, 480, 360}, 0},     {600, 600, {0, 75, 600, 450}, 0},
        {200, 150, {0, 0, 320, 240}, 0},
    };
    double t = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SDL_SetWindowSize(window_, c.w, c.h);
        handle_events();
        ASSERT_LE(video_->next_present(t += 1.0), t) << "a resized window is painted again";
        video_->present(t);
        const brax::Image got = shown();
        const int w = std::max(c.w, 320), h = std::max(c.h, 240);
        ASSERT_EQ(got.width, w);
        ASSERT_EQ(got.height, h);
        const SDL_Rect& p = c.picture;
        auto at = [&](int x, int y) { return got.pixels[static_cast<std::size_t>(y) * w + x]; };
        int outside = 0, wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool in = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                if (!in) {
                    outside += at(x, y) != 0xff000000u;
                } else if (c.scale > 0) {
                    const int sx = (x - p.x) / c.scale, sy = (y - p.y) / c.scale;
                    wrong += at(x, y) != want.pixels[static_cast<std::size_t>(sy) * 640 + sx];
                } else {
                    // Away from the quadrants' edges and the line, each shows its colour.
                    const int px = (x - p.x) * 640 / p.w, py = (y - p.y) * 480 / p.h;
                    const bool edge = std::abs(px - 320) < 8 || std::abs(py - 240) < 8 ||
                                      std::abs(px - 165) < 12 || px < 4 || py < 4 || px > 635 ||
                                      py > 475;
                    if (!edge) wrong += at(x, y) != quadrant[py >= 240][px >= 320];
                }
            }
        }
        EXPECT_EQ(outside, 0) << "pixels around the picture that are not black";
        EXPECT_EQ(wrong, 0) << "pixels of the picture not shown where they belong";
        // The picture's corners reach the corners of its place: none of it is cut off.
        EXPECT_EQ(at(p.x, p.y), quadrant[0][0]);
        EXPECT_EQ(at(p.x + p.w - 1, p.y), quadrant[0][1]);
        EXPECT_EQ(at(p.x, p.y + p.h - 1), quadrant[1][0]);
        EXPECT_EQ(at(p.x + p.w - 1, p.y + p.h - 1), quadrant[1][1]);
        // Both one-pixel lines are there at any size: whole at a whole multiple, blended
        // with the blue around them when scaled down, never left out.
        const int line_y = p.y + p.h / 4;
        const int blue = static_cast<int>(quadrant[0][0] & 0xff);
        for (int line_x : {161, 170}) {
            const int centre = p.x + (2 * line_x + 1) * p.w / 1280;
            int brightest = 0;
            for (int x = centre - 3; x <= centre + 3; ++x) {
                const Channels ch = channels(at(x, line_y));
                if (ch.b >= blue) brightest = std::max(brightest, std::min(ch.r, ch.g));
            }
            SCOPED_TRACE(testing::Message() << "the line at x " << line_x);
            if (c.scale > 0) {
                EXPECT_EQ(brightest, 255);
            } else {
                EXPECT_GE(brightest, 60);
                EXPECT_LT(brightest, 255) << "smoothed";
            }
        }
    }
}

}  // namespace
