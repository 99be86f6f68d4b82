#include "terminal/picture_encoders.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zeld {
namespace {

bool has(const std::vector<int>& colours, int colour) {
  return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

}  // namespace

PictureEncoders picture_encoders(PixelProtocol protocol) {
  if (protocol == PixelProtocol::Sixel) {
    return {[](const Frame& frame) {
              return encode_pixel_picture(frame.image, PixelProtocol::Sixel, frame.placement);
            },
            {}};
  }
  // The colours whose sheets went with the last picture.
  auto sheets = std::make_shared<std::vector<int>>();
  ScreenWriter::PixelEncoder picture = [sheets](const Frame& frame) {
    std::string out = encode_pixel_picture(frame.image, PixelProtocol::Kitty, frame.placement);
    sheets->clear();
    if (frame.placement.factor() == 0) return out;  // no sheet fits a reduced picture
    for (const ScreenCell& cell : frame.cells) {
      if (cell.symbol != kPictureOnly && !has(*sheets, cell.foreground)) {
        sheets->push_back(cell.foreground);
      }
    }
    return out + kitty_glyph_sheets(*sheets, frame.placement.factor());
  };
  ScreenWriter::GlyphEncoder glyphs = [sheets](const PicturePlacement& placement, int row,
                                               int column, std::uint8_t glyph,
                                               int foreground) -> std::optional<std::string> {
    if (glyph < kFirstSheetGlyph || glyph > kLastSheetGlyph || !has(*sheets, foreground)) {
      return std::nullopt;
    }
    return kitty_glyph(placement, row, column, glyph, foreground);
  };
  return {std::move(picture), std::move(glyphs)};
}

}  // namespace zeld
