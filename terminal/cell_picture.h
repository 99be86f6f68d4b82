// The graphics screen as terminal characters, one per 8x16 cell of its text
// grid. A cell whose last writer was a printed character shows that
// character in its colour on black. Every other cell shows the parts of the
// circuit that the canvas's sketch says pass through it, each as a symbol
// made for the cell grid: wires as line drawing, continuous through corners
// and junctions; resistors as zigzags; capacitors as two plates with the
// wire broken between them; grounds as a long bar over a short one; op-amps
// as triangles; terminals as small rings. Only line drawing, block elements
// and Latin-1 appear, and each symbol has a plain ASCII form.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/canvas.h"

namespace zeld {

struct PictureCell {
  char32_t symbol = U' ';
  char ascii = ' ';  // the same picture in plain ASCII, for terminals without Unicode
  std::uint8_t foreground = 15;
  std::uint8_t background = 0;
  bool operator==(const PictureCell&) const = default;
};

// The 80x30 cells of the canvas, row by row from the top-left corner.
std::vector<PictureCell> picture_cells(const GraphicsCanvas& canvas);

// The cells of the canvas drawn last, drawn again only when the canvas
// has changed since.
class CellPictureCache {
 public:
  const std::vector<PictureCell>& cells_of(const GraphicsCanvas& canvas);

 private:
  std::uint64_t identity_ = 0;
  std::uint64_t revision_ = 0;
  std::vector<PictureCell> cells_;
};

}  // namespace zeld
