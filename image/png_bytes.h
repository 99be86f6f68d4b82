// A palette picture of the sixteen PC colours as the bytes of a PNG file,
// made in memory (for a terminal that takes PNG pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeld {

// `indices` holds one palette index 0..15 per pixel, row by row. The PNG is
// a 4-bit palette picture, compressed. Throws std::runtime_error when libpng
// fails.
std::string palette_png_bytes(int width, int height, const std::vector<std::uint8_t>& indices);

}  // namespace zeld
