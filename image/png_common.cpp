#include "image/png_common.h"

#include "graphics/palette.h"

namespace zeld {

void on_png_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  errors->message = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

std::array<png_color, 16> vga_png_palette() {
  std::array<png_color, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i].red = static_cast<png_byte>(kVgaPalette[i] >> 16);
    colours[i].green = static_cast<png_byte>(kVgaPalette[i] >> 8);
    colours[i].blue = static_cast<png_byte>(kVgaPalette[i]);
  }
  return colours;
}

}  // namespace zeld
