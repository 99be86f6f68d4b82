#include "terminal/terminal_frame.h"

#include <algorithm>

#include "console/codepage.h"
#include "terminal/cell_picture.h"

namespace zeld {
namespace {

char32_t glyph_symbol(std::uint8_t glyph, bool unicode) {
  return unicode ? cp437_to_unicode(glyph) : static_cast<char32_t>(cp437_to_ascii(glyph));
}

void fill_text_screen(Frame& frame, const Console& console, bool unicode) {
  frame.columns = kColumns;
  frame.rows = kTextRows;
  frame.cells.reserve(kColumns * kTextRows);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = console.text_cell(row, column);
      frame.cells.push_back(
          ScreenCell{glyph_symbol(cell.glyph, unicode), cell.foreground, cell.shown_background()});
    }
  }
}

void fill_graphics_cells(Frame& frame, const Console& console, bool unicode) {
  frame.columns = kGridColumns;
  frame.rows = kGridRows;
  // The frame is built on every present; the picture is drawn only when it changed.
  thread_local CellPictureCache cache;
  const std::vector<PictureCell>& picture = cache.cells_of(console.canvas());
  frame.cells.reserve(picture.size());
  for (const PictureCell& cell : picture) {
    frame.cells.push_back(ScreenCell{unicode ? cell.symbol : static_cast<char32_t>(cell.ascii),
                                     cell.foreground, cell.background});
  }
}

}  // namespace

std::string enlarge_request(int needed_columns, int needed_rows, int columns, int rows) {
  std::string text = "Please enlarge the terminal to at least " + std::to_string(needed_columns) +
                     'x' + std::to_string(needed_rows) + " (it is " + std::to_string(columns) +
                     'x' + std::to_string(rows) + ").";
  text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(columns, 0))));
  return text;
}

Frame build_frame(const Console& console, const FrameSettings& settings) {
  Frame frame;
  const int needed_rows = console.rows();
  if (settings.terminal_columns < kColumns || settings.terminal_rows < needed_rows) {
    frame.kind = FrameKind::EnlargeRequest;
    frame.columns = settings.terminal_columns;
    frame.rows = settings.terminal_rows;
    frame.notice =
        enlarge_request(kColumns, needed_rows, settings.terminal_columns, settings.terminal_rows);
    return frame;
  }
  frame.cursor_visible = console.reading();
  frame.cursor_row = console.cursor_row();
  frame.cursor_column = std::min(console.cursor_column(), kColumns);  // past column 80 shows at 80
  if (console.mode() == ScreenMode::Text) {
    fill_text_screen(frame, console, settings.unicode);
  } else if (settings.pictures == PictureMode::Pixels) {
    frame.kind = FrameKind::Pixels;
    frame.columns = kGridColumns;
    frame.rows = kGridRows;
    frame.image = screen_image(console);
    // The terminal's cursor cannot stand on the picture's grid: the PC's
    // cursor is drawn into the picture instead.
    if (frame.cursor_visible) draw_cursor(frame.image, console);
    frame.cursor_visible = false;
  } else {
    fill_graphics_cells(frame, console, settings.unicode);
  }
  return frame;
}

}  // namespace zeld
