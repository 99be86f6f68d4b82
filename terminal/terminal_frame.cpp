#include "terminal/terminal_frame.h"

#include <algorithm>
#include <tuple>

#include "graphics/codepage.h"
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

void fill_printed_cells(Frame& frame, const Console& console, bool unicode) {
  frame.cells.assign(static_cast<std::size_t>(kGridColumns * kGridRows),
                     ScreenCell{kPictureOnly, 15, 0});
  frame.glyphs.assign(frame.cells.size(), 0);
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      const auto printed = console.canvas().printed_cell(row, column);
      if (!printed) continue;
      ScreenCell& cell =
          frame.cells[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1)];
      cell = ScreenCell{glyph_symbol(printed->glyph, unicode), printed->foreground, 0};
      frame.glyphs[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1)] =
          printed->glyph;
    }
  }
}

// Has the hook paint the panel's rows from `first_row` on, as a panel of
// their own: what it paints starts at its top whatever lies above.
void paint_rows_from(SidePanel& panel, int first_row, const PanelPainter& paint) {
  if (first_row > panel.rows) return;
  SidePanel below{panel.first_column, panel.columns, panel.rows - first_row + 1, panel.unicode, {}};
  const auto skipped = static_cast<std::ptrdiff_t>((first_row - 1) * panel.columns);
  below.cells.assign(panel.cells.begin() + skipped, panel.cells.end());
  paint(below);
  std::copy(below.cells.begin(), below.cells.end(), panel.cells.begin() + skipped);
}

// The panel right of the 80 columns the screen takes, painted by the hook;
// the picture's remark goes to its top when there is no row for it under
// the screen, and the hook paints below it.
void fill_surround(Frame& frame, const FrameSettings& settings, bool graphics) {
  SidePanel& panel = frame.panel;
  panel.first_column = frame.origin_column + kColumns;
  if (graphics && settings.pictures == PictureMode::Pixels && settings.placement) {
    // A picture that takes more cells than 80 columns has the panel after it.
    const PicturePlacement& placement = *settings.placement;
    panel.first_column =
        std::max(panel.first_column, placement.area_column + placement.area_columns);
  }
  panel.columns = std::max(0, frame.terminal_columns - panel.first_column + 1);
  panel.rows = frame.terminal_rows;
  panel.unicode = settings.unicode;
  panel.cells.assign(static_cast<std::size_t>(panel.columns * panel.rows), ScreenCell{U' ', 7, 0});
  int first_painted_row = 1;
  if (graphics && !settings.picture_remark.empty()) {
    frame.remark = settings.picture_remark;
    if (frame.origin_row + kGridRows <= frame.terminal_rows) {
      frame.remark_row = frame.origin_row + kGridRows;
      frame.remark.resize(std::min<std::size_t>(frame.remark.size(), kColumns));
    } else if (panel.columns > 2) {
      // A blank row between the remark and what the hook paints.
      first_painted_row = panel.put_wrapped(frame.origin_row, 2, frame.remark, 7) + 1;
    }
  }
  if (settings.paint_panel && panel.columns > 0) {
    paint_rows_from(panel, first_painted_row, settings.paint_panel);
  }
}

}  // namespace

std::pair<int, int> area_origin(int terminal_columns, int terminal_rows, bool centred,
                                int area_columns, int area_rows) {
  if (!centred) return {1, 1};
  return {1 + std::max(0, (terminal_rows - area_rows) / 2),
          1 + std::max(0, (terminal_columns - area_columns) / 2)};
}

PictureChoice place_in_terminal(int cell_width, int cell_height, int terminal_columns,
                                int terminal_rows, bool centred, bool last_row_as_text) {
  if (cell_width <= 0 || cell_height <= 0) {
    return {std::nullopt, "No pixel picture: the terminal does not tell its cell size."};
  }
  const auto [area_columns, area_rows] = picture_area(cell_width, cell_height);
  if (area_columns > terminal_columns || area_rows > terminal_rows) {
    return {std::nullopt, "No pixel picture: 640x480 needs " + std::to_string(area_columns) + 'x' +
                              std::to_string(area_rows) + " of these " +
                              std::to_string(cell_width) + 'x' + std::to_string(cell_height) +
                              " cells (" + std::to_string(terminal_columns) + 'x' +
                              std::to_string(terminal_rows) + " here)."};
  }
  const auto [row, column] =
      area_origin(terminal_columns, terminal_rows, centred, area_columns, area_rows);
  std::optional<PicturePlacement> placement = place_picture(cell_width, cell_height, row, column);
  // Every area has a row for the prompt under the pixels: 640x480 fits it.
  if (placement && last_row_as_text) placement = with_last_row_as_text(*placement);
  return {placement, {}};
}

std::string enlarge_request(int needed_columns, int needed_rows, int columns, int rows,
                            bool enter_returns) {
  std::string text = "Please enlarge the terminal to at least " + std::to_string(needed_columns) +
                     'x' + std::to_string(needed_rows) + " (it is " + std::to_string(columns) +
                     'x' + std::to_string(rows) + ").";
  if (enter_returns) text += " ENTER: main menu.";
  text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(columns, 0))));
  return text;
}

Frame build_frame(const Console& console, const FrameSettings& settings) {
  Frame frame;
  frame.terminal_columns = settings.terminal_columns;
  frame.terminal_rows = settings.terminal_rows;
  const int needed_rows = console.rows();
  if (settings.terminal_columns < kColumns || settings.terminal_rows < needed_rows) {
    frame.kind = FrameKind::EnlargeRequest;
    frame.columns = settings.terminal_columns;
    frame.rows = settings.terminal_rows;
    // The result screen waits for ENTER, which the request leaves working.
    frame.notice = enlarge_request(kColumns, needed_rows, settings.terminal_columns,
                                   settings.terminal_rows, console.mode() == ScreenMode::Graphics);
    return frame;
  }
  std::tie(frame.origin_row, frame.origin_column) =
      area_origin(settings.terminal_columns, settings.terminal_rows, settings.centred);
  fill_surround(frame, settings, console.mode() == ScreenMode::Graphics);
  frame.cursor_visible = console.reading();
  frame.cursor_row = console.cursor_row();
  frame.cursor_column = std::min(console.cursor_column(), kColumns);  // past column 80 shows at 80
  if (console.mode() == ScreenMode::Text) {
    fill_text_screen(frame, console, settings.unicode);
  } else if (settings.pictures == PictureMode::Pixels && settings.placement) {
    frame.kind = FrameKind::Pixels;
    frame.columns = kGridColumns;
    frame.rows = kGridRows;
    frame.image = screen_image(console);
    frame.placement = *settings.placement;
    // What is typed into the picture is written as characters over it,
    // where the terminal's own cursor stands as well.
    fill_printed_cells(frame, console, settings.unicode);
  } else {
    fill_graphics_cells(frame, console, settings.unicode);
  }
  return frame;
}

}  // namespace zeld
