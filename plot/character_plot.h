// The response drawn in terminal characters: a grid of cells, each a glyph in
// a foreground and a background colour of the VGA palette. Curves are drawn
// in half blocks, two dots to a cell in height; the axes, the grid, the -3 dB
// level and the cutoff marker in box-drawing characters. Outside UTF-8 the
// same plot is drawn in plain ASCII, one dot to a cell.
//
//  dB labels │ plot area: band, curves, grid, level, marker
//            └──┬────────────▲────┬──────  decade ticks, the marker
//           10 Hz           100 Hz         decade labels
//  legend: one entry per curve, the band, the level and the cutoff
#pragma once

#include <cstdint>
#include <vector>

#include "plot/response_plot.h"

namespace zeld {

enum class PlotGlyphs { Unicode, Ascii };

struct PlotCell {
  char32_t glyph = U' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const PlotCell&) const = default;
};

struct CharacterPlot {
  int width = 0;
  int height = 0;
  std::vector<PlotCell> cells;  // row by row from the top-left corner

  const PlotCell& at(int row, int column) const { return cells[row * width + column]; }
  PlotCell& at(int row, int column) { return cells[row * width + column]; }
};

// The smallest plot drawn; a smaller one is refused with PlotError.
inline constexpr int kMinimumPlotWidth = 24;
inline constexpr int kMinimumPlotHeight = 8;

// The plot in `width` x `height` cells. Throws PlotError for a model that
// check_plot refuses or a size below the minimum.
CharacterPlot render_character_plot(const ResponsePlot& plot, int width, int height,
                                    PlotGlyphs glyphs);

}  // namespace zeld
