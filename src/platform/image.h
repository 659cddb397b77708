// A picture in colours: 0xAARRGGBB pixels, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace brax {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

}  // namespace brax
