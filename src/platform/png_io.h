// PNG files of pictures: 0xAARRGGBB pixels written as 8-bit RGB, and read back for checks.
#pragma once

#include <cstdio>
#include <string>

#include "platform/image.h"

namespace brax {

// Throws std::runtime_error when libpng fails.
void write_png(std::FILE* out, const Image& image);
// Reads an RGB or RGBA PNG; throws std::runtime_error when it is not one.
Image read_png(const std::string& path);

}  // namespace brax
