// Cell-by-cell checks of text screens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"

namespace zeld::testing {

// The glyphs of columns `first`..`last` of a row.
inline std::string cells_text(const Console& screen, int row, int first = 1, int last = kColumns) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(screen.text_cell(row, column).glyph));
  }
  return text;
}

// Expects the text at (row, column) in the given shown colours.
inline void expect_cells(const Console& screen, int row, int column, std::string_view text,
                         int foreground, int shown_background) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TextCell& cell = screen.text_cell(row, column + static_cast<int>(i));
    const int at = column + static_cast<int>(i);
    EXPECT_EQ(cell.glyph, static_cast<std::uint8_t>(text[i])) << "row " << row << " column " << at;
    EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << at;
    EXPECT_EQ(cell.shown_background(), shown_background) << "row " << row << " column " << at;
  }
}

// Expects blanks showing `shown_background` on columns first..last of a row.
inline void expect_band(const Console& screen, int row, int first, int last, int shown_background) {
  for (int column = first; column <= last; ++column) {
    const TextCell& cell = screen.text_cell(row, column);
    EXPECT_EQ(cell.glyph, ' ') << "row " << row << " column " << column;
    EXPECT_EQ(cell.shown_background(), shown_background) << "row " << row << " column " << column;
  }
}

}  // namespace zeld::testing
