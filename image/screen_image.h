// What the window shows, as pixels: the console's screen rendered in the VGA
// palette, and where a whole-factor enlargement of it sits in a window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "graphics/canvas.h"

namespace zeld {

inline constexpr int kTextScreenWidth = kColumns * kCellWidth;
inline constexpr int kTextScreenHeight = kTextRows * kCellHeight;
// The frame both screens are shown in: the larger of the two.
inline constexpr int kFrameWidth = std::max(kTextScreenWidth, kCanvasWidth);
inline constexpr int kFrameHeight = std::max(kTextScreenHeight, kCanvasHeight);

// A picture of 0xRRGGBB pixels, row by row from the top-left corner.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h, std::uint32_t colour = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const RgbImage&) const = default;
};

// The screen as it stands: the text screen as 640x400 pixels (80x25 cells of
// 8x16 glyphs, glyph pixels in the cell's foreground, the others in its shown
// background), the graphics screen as its 640x480 raster. No cursor.
RgbImage screen_image(const Console& console);

// The PC's underline cursor: the bottom two pixel rows of the cell at the
// console's cursor (a cursor past column 80 shows in column 80). On the text
// screen it takes the foreground of that cell, as the VGA draws it; on the
// graphics screen the current foreground colour.
void draw_cursor(RgbImage& image, const Console& console);

// Where a screen of `width` x `height` pixels sits in an area: enlarged by
// the largest whole factor at which it fits (never below 1) and centred.
struct Placement {
  int factor = 1;
  int x = 0;  // left edge of the enlarged screen in the area; negative when it overhangs
  int y = 0;
  bool operator==(const Placement&) const = default;
};
Placement place_screen(int width, int height, int area_width, int area_height);

// The whole area as the window shows it: black, with the screen enlarged and
// placed as `place_screen` says.
RgbImage compose_window(const RgbImage& screen, int area_width, int area_height);

}  // namespace zeld
