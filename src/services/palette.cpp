// The default palettes of the modes and the setting of single palette entries.
#include <algorithm>
#include <array>

#include "services/screen.h"

namespace brax {

namespace {

constexpr std::array<Rgb, 16> kDefault16 = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},  // black, blue, green, cyan
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},  // dark grey, light blue/green/cyan
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},  // light red/magenta, yellow, white
}};

// Entries 16 to 31 of the 256-colour palette: a grey ramp from black to white.
constexpr std::array<std::uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32 to 247: nine rings of 24 hues. Each ring mixes five levels from its low (the
// saturation) to its high (the intensity): high, medium and low intensity, each at high,
// medium and low saturation.
constexpr std::array<std::array<std::uint8_t, 5>, 9> kRingLevels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// Hue h (0 to 23) of a ring: blue, to magenta, red, yellow, green, cyan and back to blue,
// one component moving a level at a time.
Rgb ring_colour(const std::array<std::uint8_t, 5>& v, int h) {
    const std::uint8_t lo = v[0], hi = v[4];
    const int step = h % 4;
    switch (h / 4) {
        case 0:
            return {v[step], lo, hi};  // red rises
        case 1:
            return {hi, lo, v[4 - step]};  // blue falls
        case 2:
            return {hi, v[step], lo};  // green rises
        case 3:
            return {v[4 - step], hi, lo};  // red falls
        case 4:
            return {lo, hi, v[step]};  // blue rises
        default:
            return {lo, v[4 - step], hi};  // green falls
    }
}

Palette make_palette_256() {
    Palette p{};
    std::copy(kDefault16.begin(), kDefault16.end(), p.begin());
    for (int i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
    for (int ring = 0; ring < 9; ++ring) {
        for (int h = 0; h < 24; ++h) p[32 + ring * 24 + h] = ring_colour(kRingLevels[ring], h);
    }
    return p;  // 248 to 255 stay black
}

Palette make_palette_16() {
    Palette p{};
    std::copy(kDefault16.begin(), kDefault16.end(), p.begin());
    return p;
}

}  // namespace

const Palette& default_palette_16() {
    static const Palette palette = make_palette_16();
    return palette;
}

const Palette& default_palette_256() {
    static const Palette palette = make_palette_256();
    return palette;
}

// value = red + 256 * green + 65536 * blue; a level beyond 63 is held at 63.
void Screen::set_palette_entry(int index, std::int32_t value) {
    if (index < 0 || index > 255) return;
    const auto bits = static_cast<std::uint32_t>(value);
    auto level = [](std::uint32_t v) { return static_cast<std::uint8_t>(std::min(v, 63u)); };
    palette_[index] = {level(bits & 0xff), level((bits >> 8) & 0xff), level(bits >> 16)};
    touch();
}

}  // namespace brax
