// Build-time icon maker: Brax's picture as one of his turns draws it on a headless machine,
// cut from the screen and scaled to the desktop's icon sizes.
//
// Usage: make_icons DIR SIZE...
// Writes DIR/SIZExSIZE/apps/brax3d.png for each size: the figure on black, as in the room,
// centred with a margin. Sizes that hold the picture at least once over are scaled by the
// largest whole factor that fits, pixel for pixel; smaller ones are averaged down.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/enemy.h"
#include "platform/headless_host.h"
#include "platform/output_file.h"
#include "platform/png_io.h"
#include "platform/presenter.h"
#include "services/machine.h"

namespace {

constexpr int kPictureWidth = 17, kPictureHeight = 22;

// Sees whether the turn used a weapon: a rocket or a bomb would draw over the picture.
struct WeaponWatch : brax::GameEvents {
    bool used = false;
    void on_weapon(brax::Weapon, bool) override { used = true; }
};

// One turn of the enemy from the middle of an empty room, with the ball far away, for each
// random state from the start state on until a turn uses no weapon; the picture is then
// cut from the screen at the enemy's new place.
brax::Image enemy_picture() {
    for (std::uint32_t state = brax::Random::kStartSeed;; ++state) {
        brax::HeadlessHost host;
        brax::Machine m(host);
        WeaponWatch watch;
        m.screen.set_mode(12);
        m.random.set_state(state);
        float enemy_y = 300, enemy_x = 300, ball_x = 100, ball_y = 100, game_over = 0;
        brax::enemy_turn(m.screen, m.clock, m.random, watch, enemy_y, enemy_x, ball_x, ball_y,
                         game_over);
        if (watch.used) continue;
        // Mode 12 is presented pixel for pixel, in the palette's colours.
        brax::Image screen;
        brax::present_picture(m.screen, screen);
        brax::Image picture{kPictureWidth, kPictureHeight, {}};
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                auto sx = static_cast<int>(enemy_x) + x, sy = static_cast<int>(enemy_y) + y;
                picture.pixels.push_back(
                    screen.pixels[static_cast<std::size_t>(sy) * screen.width + sx]);
            }
        }
        return picture;
    }
}

// The picture without the black rows and columns around the figure, so that the figure
// itself is centred on the icon.
brax::Image cropped(const brax::Image& picture) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if ((picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xffffffu) ==
                0) {
                continue;
            }
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) throw std::runtime_error("the enemy's picture is all black");
    brax::Image figure{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            figure.pixels.push_back(
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
        }
    }
    return figure;
}

std::uint32_t channel(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xffu;
}

// The picture at `scale` times its size with its top-left corner at (left, top) of the icon.
// A whole scale copies pixels; a fraction averages a grid of samples from each icon pixel.
void draw_scaled(const brax::Image& picture, double scale, double left, double top,
                 brax::Image& icon) {
    constexpr int kSamples = 8;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    double px = (x + (sx + 0.5) / kSamples - left) / scale;
                    double py = (y + (sy + 0.5) / kSamples - top) / scale;
                    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                    std::uint32_t p = picture.pixels[static_cast<std::size_t>(py) * picture.width +
                                                     static_cast<std::size_t>(px)];
                    sum[0] += channel(p, 16), sum[1] += channel(p, 8), sum[2] += channel(p, 0);
                }
            }
            constexpr std::uint32_t n = kSamples * kSamples;
            icon.pixels[static_cast<std::size_t>(y) * icon.width + x] =
                0xff000000u | (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 |
                (sum[2] + n / 2) / n;
        }
    }
}

// One pixel of black is left at least above and below the picture.
brax::Image icon_of(const brax::Image& picture, int size) {
    brax::Image icon{
        size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0xff000000u)};
    const int room = size - 2;
    const int longest = std::max(picture.width, picture.height);
    double scale = std::floor(static_cast<double>(room) / longest);
    if (scale < 1) scale = static_cast<double>(room) / longest;
    // Whole-pixel placement keeps a whole scale's blocks sharp.
    double left = std::floor((size - picture.width * scale) / 2);
    double top = std::floor((size - picture.height * scale) / 2);
    draw_scaled(picture, scale, left, top, icon);
    return icon;
}

void write_icon(const std::filesystem::path& path, const brax::Image& icon) {
    std::filesystem::create_directories(path.parent_path());
    brax::OutputFile file(path.string());
    file.open();
    brax::write_png(file.stream(), icon);
    file.finish();
    file.publish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_icons DIR SIZE...\n", stderr);
        return 2;
    }
    try {
        const brax::Image picture = cropped(enemy_picture());
        for (int i = 2; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            if (size < 8 || size > 1024)
                throw std::runtime_error("bad icon size " + std::string(argv[i]));
            const std::string dir = std::to_string(size) + "x" + std::to_string(size);
            write_icon(std::filesystem::path(argv[1]) / dir / "apps" / "brax3d.png",
                       icon_of(picture, size));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
