// What a front-end shows beside the PC screen where the terminal is wider
// than the screen, and what the terminal module does for the program beyond
// its front-end: the entry points and the cells they share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeld {

class Frontend;
struct ResponsePlot;

struct BesideCell {
  char32_t symbol = U' ';
  std::uint8_t foreground = 7;  // palette index 0..15
  std::uint8_t background = 0;
  bool operator==(const BesideCell&) const = default;
};

// The columns right of the PC screen, blank when handed to a painter.
struct BesideArea {
  int columns = 0;
  int rows = 0;
  bool unicode = true;            // false: ASCII only
  std::vector<BesideCell> cells;  // rows x columns, row by row

  BesideCell& at(int row, int column) {  // 1-based
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
  const BesideCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};

// Paints the area; called on every frame the front-end shows.
using BesidePainter = std::function<void(BesideArea&)>;

// zeld-terminal.so: has `frontend` (one this module opened) call `painter`
// for the columns right of the PC screen from its next frame on. False for a
// front-end of another module.
using PaintBesideEntry = bool(Frontend& frontend, BesidePainter painter);
inline constexpr const char* kPaintBesideEntry = "zeld_paint_beside";

// zeld-terminal.so: the bytes that show the response plot on the output
// `fd`: a picture of `paint_pixels` (width x height pixels as 0xRRGGBB) where
// the terminal there shows pixels, else the character plot in its width,
// characters and colours. Returns false with the one-line reason in
// `failure`.
using PlotPixelPainter = std::function<std::vector<std::uint32_t>(int width, int height)>;
using PlotBytesEntry = bool(const ResponsePlot& plot, int fd, const PlotPixelPainter& paint_pixels,
                            std::string& bytes, std::string& failure);
inline constexpr const char* kPlotBytesEntry = "zeld_plot_bytes";

}  // namespace zeld
