// The graphics screen as a picture file: a 640x480 PNG with an 8-bit palette
// of the sixteen standard PC colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "graphics/canvas.h"

namespace zeld {

// Writes the canvas's raster to `file`. Throws std::runtime_error naming the
// file when it cannot be written.
void write_png(const GraphicsCanvas& canvas, const std::filesystem::path& file);
// Writes it to an open stream and flushes it, leaving the stream open; `file`
// names the stream in the error.
void write_png(const GraphicsCanvas& canvas, std::FILE* out, const std::filesystem::path& file);

// A palette picture read back: one palette index per pixel, row by row.
struct PalettePicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB per index
  std::uint8_t index_at(int x, int y) const { return indices[y * width + x]; }
};

// Reads a palette PNG (any bit depth). Throws std::runtime_error when the
// file cannot be read or is not a palette picture.
PalettePicture read_palette_png(const std::filesystem::path& file);

}  // namespace zeld
