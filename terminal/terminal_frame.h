// What the terminal is to show, cell by cell: the console's screen turned
// into characters and colours, ready to be compared with what the terminal
// shows already.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "image/screen_image.h"
#include "modules/side_panel.h"
#include "terminal/picture_placement.h"

namespace zeld {

// In a pixel frame's cells: a cell that shows only the picture's pixels.
inline constexpr char32_t kPictureOnly = 0;

enum class FrameKind {
  Cells,           // characters in colours
  Pixels,          // the graphics raster as one pixel image, printed text over it
  EnlargeRequest,  // the terminal is too small: one line of text instead
};

struct Frame {
  FrameKind kind = FrameKind::Cells;
  int columns = 0;
  int rows = 0;
  // Cells: rows x columns, row by row. Pixels: the printed characters of
  // the graphics screen, kPictureOnly elsewhere.
  std::vector<ScreenCell> cells;
  std::vector<std::uint8_t> glyphs;  // Pixels: the printed cells' code page 437 characters
  RgbImage image;                    // Pixels: the 640x480 raster, no cursor
  PicturePlacement placement;        // Pixels: where the picture goes
  std::string notice;                // EnlargeRequest
  bool cursor_visible = false;
  int cursor_row = 1;  // 1-based, within the frame
  int cursor_column = 1;

  // The whole terminal: the screen's top-left cell in it, and the black
  // surround with the panel right of the screen.
  int terminal_columns = kColumns;
  int terminal_rows = kTextRows;
  int origin_row = 1;
  int origin_column = 1;
  SidePanel panel;
  // A line that says why the picture is not in pixels, where there is room
  // for it: under the 80x30 area (remark_row > 0) or in the panel.
  std::string remark;
  int remark_row = 0;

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
  // The 80x30 area in the middle of a larger terminal instead of at its
  // top-left; the 25-row screens stand at the area's top either way.
  bool centred = false;
  // Pixels: the picture's cell size and place in the area's pixels.
  std::optional<PicturePlacement> placement;
  // Why the graphics screen is in characters where pixels were asked for.
  std::string picture_remark;
  PanelPainter paint_panel;
};

// Where the top-left cell of the area (80x30, or a pixel picture's larger
// one) lies in a terminal of this size.
std::pair<int, int> area_origin(int terminal_columns, int terminal_rows, bool centred,
                                int area_columns = kColumns, int area_rows = kGridRows);

// Where a pixel picture goes in a terminal of this size and cell size, or the
// one line that says why it cannot (the cell size unknown, too few cells for
// 640x480 pixels). `last_row_as_text`: the prompt row is written as text
// (see with_last_row_as_text).
struct PictureChoice {
  std::optional<PicturePlacement> placement;
  std::string remark;
};
PictureChoice place_in_terminal(int cell_width, int cell_height, int terminal_columns,
                                int terminal_rows, bool centred, bool last_row_as_text);

// The frame for the console as it stands. A terminal smaller than the screen
// (80x25 text, 80x30 graphics) gets the request to enlarge it instead.
Frame build_frame(const Console& console, const FrameSettings& settings);

// The one-line request shown in a terminal too small for the screen,
// cut to the terminal's width; on a screen that waits for ENTER (the result
// screen) it says that ENTER still goes back to the menu.
std::string enlarge_request(int needed_columns, int needed_rows, int columns, int rows,
                            bool enter_returns = false);

}  // namespace zeld
