#include "image/png_bytes.h"

#include <array>
#include <stdexcept>
#include <string>

#include "image/png_common.h"

namespace zeld {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

// Everything that touches libpng between setjmp and the end: no object with a
// destructor is created in here.
bool encode(png_structp png, png_infop info, std::string* output, int width, int height,
            const png_color* palette, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, output, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

std::string palette_png_bytes(int width, int height, const std::vector<std::uint8_t>& indices) {
  const std::array<png_color, 16> palette = vga_png_palette();
  // Two pixels to a byte, the left one in the high nibble.
  const std::size_t stride = (static_cast<std::size_t>(width) + 1) / 2;
  std::vector<png_byte> packed(stride * static_cast<std::size_t>(height), 0);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    png_bytep row = packed.data() + stride * static_cast<std::size_t>(y);
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < width; ++x) {
      const auto index =
          static_cast<png_byte>(indices[static_cast<std::size_t>(y) * width + x] & 15);
      row[x / 2] |= (x % 2 == 0) ? static_cast<png_byte>(index << 4) : index;
    }
  }
  std::string output;
  PngErrors errors;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (png == nullptr) throw std::runtime_error("libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  const bool written = encode(png, info, &output, width, height, palette.data(), rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("cannot make a PNG picture: " + errors.message);
  return output;
}

}  // namespace zeld
