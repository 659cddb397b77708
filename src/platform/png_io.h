// PNG files of pictures: 0xAARRGGBB pixels written as 8-bit RGB, and read back for checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brax {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// Throws std::runtime_error when libpng fails.
void write_png(std::FILE* out, const Image& image);
// Reads an RGB or RGBA PNG; throws std::runtime_error when it is not one.
Image read_png(const std::string& path);

}  // namespace brax
