// The 8x16 glyphs of the 256 code page 437 characters, compiled into the
// program from GNU Unifont by the build.
#pragma once

#include <array>
#include <cstdint>

namespace zeld {

// Row 0 is the top row; bit 7 of a row is its leftmost pixel.
using GlyphBitmap = std::array<std::uint8_t, 16>;

const GlyphBitmap& glyph_bitmap(std::uint8_t code);

}  // namespace zeld
