// The indexed picture turned into colours with the palette of the moment.
#include "services/picture.h"

#include <array>

namespace brax {

namespace {

std::array<std::uint32_t, 256> argb_table(const Palette& palette) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Rgb& c = palette[i];
        table[i] = 0xff000000u | std::uint32_t{level_to_byte(c.r)} << 16 |
                   std::uint32_t{level_to_byte(c.g)} << 8 | level_to_byte(c.b);
    }
    return table;
}

}  // namespace

void to_argb(const Screen& screen, std::uint32_t* out) {
    const auto table = argb_table(screen.palette());
    for (std::uint8_t index : screen.pixels()) *out++ = table[index];
}

// Each monitor pixel shows the screen pixel it falls on: mode 12 one to one, mode 13 two
// across and 2.4 down, the text mode 1.2 down.
std::vector<std::uint32_t> monitor_picture(const Screen& screen) {
    constexpr int kW = 640, kH = 480;
    const auto table = argb_table(screen.palette());
    const int w = screen.width(), h = screen.height();
    const auto pixels = screen.pixels();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        const std::size_t from = static_cast<std::size_t>(y * h / kH) * w;
        std::uint32_t* to = &out[static_cast<std::size_t>(y) * kW];
        for (int x = 0; x < kW; ++x)
            to[x] = table[pixels[from + static_cast<std::size_t>(x * w / kW)]];
    }
    return out;
}

}  // namespace brax
