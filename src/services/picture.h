// The visible picture: the indexed framebuffer turned into colours with the palette of the moment.
#pragma once

#include <cstdint>
#include <vector>

#include "services/screen.h"

namespace brax {

// A 6-bit palette level as an 8-bit intensity: 0 -> 0, 63 -> 255, rounded to nearest.
constexpr std::uint8_t level_to_byte(int level) {
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

// The screen's pixels as 0xAARRGGBB values, width() x height() of them, row by row.
// `out` must hold width() * height() values.
void to_argb(const Screen& screen, std::uint32_t* out);

// The picture as a 640 x 480 monitor shows it: mode 13 is scaled 2x across and 2.4x down,
// nearest neighbour. Returns 640 * 480 values of 0xAARRGGBB.
std::vector<std::uint32_t> monitor_picture(const Screen& screen);

}  // namespace brax
