// The character font, generated at build time from the console fonts (tools/psf2cpp.cpp).
#pragma once

#include <cstdint>

namespace brax::font {

// Glyphs indexed by character code (ISO 8859-1); one byte a pixel row, top row first,
// bit 7 the leftmost pixel. Codes the font has no glyph for are blank.
extern const std::uint8_t glyphs16[256][16];
extern const std::uint8_t glyphs8[256][8];
// True where the font has a glyph of its own for the code (printable characters only).
extern const bool printable[256];

}  // namespace brax::font
