// The presenter: the indexed picture and the palette of the moment turned into the image the
// player sees, for the window and for screenshots alike.
#pragma once

#include <cstdint>

#include "platform/image.h"
#include "services/screen.h"

namespace brax {

// Both modes fill the same 4:3 picture: 640 x 480, which the window shows at a whole
// multiple of its size.
inline constexpr int kPresentedWidth = 640;
inline constexpr int kPresentedHeight = 480;

// A 6-bit palette level as an 8-bit intensity: 0 -> 0, 63 -> 255, rounded to nearest.
constexpr std::uint8_t level_to_byte(int level) {
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

// A palette entry as a pixel of the presented picture, 0xAARRGGBB.
constexpr std::uint32_t rgb_to_argb(const Rgb& c) {
    return 0xff000000u | std::uint32_t{level_to_byte(c.r)} << 16 |
           std::uint32_t{level_to_byte(c.g)} << 8 | level_to_byte(c.b);
}

// Each pixel of the image shows the screen pixel it falls on, in the colour the palette gives
// its index now: mode 12 square, one to one; mode 13 two across and 2.4 down, its pixels
// being taller than wide; the text mode of the start 1.2 down.
void present_picture(const Screen& screen, Image& out);

}  // namespace brax
