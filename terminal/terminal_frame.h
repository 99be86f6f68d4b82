// What the terminal is to show, cell by cell: the console's screen turned
// into characters and colours, ready to be compared with what the terminal
// shows already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "image/screen_image.h"

namespace zeld {

struct ScreenCell {
  char32_t symbol = U' ';
  std::uint8_t foreground = 7;  // palette index 0..15
  std::uint8_t background = 0;  // palette index 0..15
  bool operator==(const ScreenCell&) const = default;
};

enum class FrameKind {
  Cells,           // characters in colours, the screen at the top-left
  Pixels,          // the graphics raster as one pixel image at the top-left
  EnlargeRequest,  // the terminal is too small: one line of text instead
};

struct Frame {
  FrameKind kind = FrameKind::Cells;
  int columns = 0;
  int rows = 0;
  std::vector<ScreenCell> cells;  // Cells: rows x columns, row by row
  RgbImage image;                 // Pixels
  std::string notice;             // EnlargeRequest
  bool cursor_visible = false;
  int cursor_row = 1;  // 1-based, within the frame
  int cursor_column = 1;

  const ScreenCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};

// How the graphics screen is shown: as characters (a symbol per cell)
// or as a pixel image in a terminal that can show one.
enum class PictureMode { Cells, Pixels };

struct FrameSettings {
  bool unicode = true;  // false: every character as its nearest ASCII
  PictureMode pictures = PictureMode::Cells;
  int terminal_columns = kColumns;
  int terminal_rows = kTextRows;
};

// The frame for the console as it stands. A terminal smaller than the screen
// (80x25 text, 80x30 graphics) gets the request to enlarge it instead.
Frame build_frame(const Console& console, const FrameSettings& settings);

// The one-line request shown in a terminal too small for the screen,
// cut to the terminal's width.
std::string enlarge_request(int needed_columns, int needed_rows, int columns, int rows);

}  // namespace zeld
