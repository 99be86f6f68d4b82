// What the PNG writer, the reader and the in-memory PNG pictures share:
// libpng's error callbacks and the sixteen PC colours as a PNG palette.
// Within zeld_png only, which alone sees libpng.
#pragma once

#include <png.h>

#include <array>
#include <string>

namespace zeld {

// libpng reports errors through a callback that must not return: it keeps
// the message here and jumps back to the caller's setjmp.
struct PngErrors {
  std::string message;
};

// The error callback for a libpng struct whose error pointer is a PngErrors.
void on_png_error(png_structp png, png_const_charp message);
// Warnings are dropped.
void on_png_warning(png_structp png, png_const_charp message);

// The VGA palette's sixteen colours in order.
std::array<png_color, 16> vga_png_palette();

}  // namespace zeld
