// The graphics screen as terminal characters, one per 8x16 cell of its text
// grid. A cell whose last writer was a printed character shows that character.
// Every other cell shows its pixels as one symbol: a line-drawing character
// where the cell holds only straight horizontal and vertical strokes, braille
// dots otherwise; strokes in the cell's stroke colour on its dominant colour.
//
// A line-drawing character is made of arms from the cell's centre to its four
// edges. An arm is drawn toward each edge that a stroke crosses into the
// neighbouring cell, so a wire crossing several cells joins up whatever its
// height within them; a stroke that stays inside the cell is drawn across it.
// Two parallel strokes in one cell (the plates of a capacitor) take the
// double-line characters.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/canvas.h"

namespace zeld {

struct PictureCell {
  char32_t symbol = U' ';
  char ascii = ' ';  // the nearest plain ASCII character, for terminals without Unicode
  std::uint8_t foreground = 15;
  std::uint8_t background = 0;
  bool operator==(const PictureCell&) const = default;
};

// The 80x30 cells of the canvas, row by row from the top-left corner.
std::vector<PictureCell> picture_cells(const GraphicsCanvas& canvas);

// Arms of a line-drawing character.
enum Arm : unsigned { kArmLeft = 1, kArmRight = 2, kArmUp = 4, kArmDown = 8 };

// The line-drawing character with these arms, single or double along each axis.
char32_t line_symbol(unsigned arms, bool double_horizontal, bool double_vertical);

// The braille character with these dots: bit (row * 2 + column) for the dot
// in row 0..3 and column 0..1.
char32_t braille_symbol(unsigned dots);

// The nearest ASCII character for a braille dot pattern (same bits as above).
char braille_ascii(unsigned dots);

}  // namespace zeld
