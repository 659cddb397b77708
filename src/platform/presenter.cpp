// The presenter: indices through the palette of the moment, scaled to the 4:3 picture.
#include "platform/presenter.h"

#include <array>
#include <cstring>

namespace brax {
namespace {

std::array<std::uint32_t, 256> argb_table(const Palette& palette) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = rgb_to_argb(palette[i]);
    return table;
}

}  // namespace

void present_picture(const Screen& screen, Image& out) {
    constexpr int kW = kPresentedWidth, kH = kPresentedHeight;
    const auto table = argb_table(screen.palette());
    const int w = screen.width(), h = screen.height();
    const auto pixels = screen.pixels();
    std::array<std::size_t, kW> column{};  // the screen column each image column shows
    for (int x = 0; x < kW; ++x) column[x] = static_cast<std::size_t>(x * w / kW);
    out.width = kW;
    out.height = kH;
    out.pixels.resize(static_cast<std::size_t>(kW) * kH);
    const std::uint8_t* last = nullptr;
    for (int y = 0; y < kH; ++y) {
        const std::uint8_t* from = &pixels[static_cast<std::size_t>(y * h / kH) * w];
        std::uint32_t* to = &out.pixels[static_cast<std::size_t>(y) * kW];
        if (from == last) {  // a screen row shown twice or three times
            std::memcpy(to, to - kW, sizeof(std::uint32_t) * kW);
        } else if (w == kW) {
            for (int x = 0; x < kW; ++x) to[x] = table[from[x]];
        } else {
            for (int x = 0; x < kW; ++x) to[x] = table[from[column[x]]];
        }
        last = from;
    }
}

}  // namespace brax
