#include "image/screen_image.h"

#include <algorithm>

#include "graphics/glyphs.h"
#include "graphics/palette.h"

namespace zeld {

namespace {

std::uint32_t colour(int index) {
  return kVgaPalette[static_cast<std::size_t>(index & 15)];
}

}  // namespace

RgbImage screen_image(const Console& console) {
  if (console.mode() == ScreenMode::Graphics) {
    RgbImage image(kCanvasWidth, kCanvasHeight);
    const auto& raster = console.canvas().pixels();
    std::transform(raster.begin(), raster.end(), image.pixels.begin(),
                   [](std::uint8_t index) { return colour(index); });
    return image;
  }
  RgbImage image(kTextScreenWidth, kTextScreenHeight);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = console.text_cell(row, column);
      const GlyphBitmap& glyph = glyph_bitmap(cell.glyph);
      const std::uint32_t ink = colour(cell.foreground);
      const std::uint32_t paper = colour(cell.shown_background());
      const int left = (column - 1) * kCellWidth;
      const int top = (row - 1) * kCellHeight;
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellWidth; ++x) {
          image.at(left + x, top + y) = (bits & (0x80 >> x)) != 0 ? ink : paper;
        }
      }
    }
  }
  return image;
}

void draw_cursor(RgbImage& image, const Console& console) {
  const int row = std::clamp(console.cursor_row(), 1, console.rows());
  const int column = std::clamp(console.cursor_column(), 1, kColumns);
  const int ink = console.mode() == ScreenMode::Text ? console.text_cell(row, column).foreground
                                                     : console.canvas().foreground();
  const int left = (column - 1) * kCellWidth;
  const int bottom = row * kCellHeight;
  for (int y = bottom - 2; y < bottom; ++y) {
    for (int x = left; x < left + kCellWidth; ++x) image.at(x, y) = colour(ink);
  }
}

Placement place_screen(int width, int height, int area_width, int area_height) {
  Placement placement;
  placement.factor = std::max(1, std::min(area_width / width, area_height / height));
  // Halves rounded down, so an odd leftover puts the extra pixel right and below.
  placement.x = (area_width - width * placement.factor) / 2;
  placement.y = (area_height - height * placement.factor) / 2;
  return placement;
}

RgbImage compose_window(const RgbImage& screen, int area_width, int area_height) {
  RgbImage window(area_width, area_height);
  const Placement placement = place_screen(screen.width, screen.height, area_width, area_height);
  const int top = std::max(0, placement.y);
  const int bottom = std::min(area_height, placement.y + screen.height * placement.factor);
  const int left = std::max(0, placement.x);
  const int right = std::min(area_width, placement.x + screen.width * placement.factor);
  for (int y = top; y < bottom; ++y) {
    const int source_row = (y - placement.y) / placement.factor;
    for (int x = left; x < right; ++x) {
      window.at(x, y) = screen.at((x - placement.x) / placement.factor, source_row);
    }
  }
  return window;
}

}  // namespace zeld
