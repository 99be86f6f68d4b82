#include "graphics/glyphs.h"

namespace zeld {
namespace {

constexpr std::array<GlyphBitmap, 256> kGlyphs = {{
#include "glyph_table.inc"
}};

}  // namespace

const GlyphBitmap& glyph_bitmap(std::uint8_t code) {
  return kGlyphs[code];
}

}  // namespace zeld
