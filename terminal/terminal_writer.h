// Turns frames into the bytes that bring the terminal from what it shows to
// the next frame: only the cells that changed are written, colours as SGR
// sequences, the cursor placed and shown or hidden. The screen's content is
// written as our own ECMA-48 sequences, not through curses' window layer,
// because exact 24-bit colours and pixel pictures are beyond what curses can
// carry; terminfo supplies the terminal's own controls (cursor visibility,
// the pixel picture's removal).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "terminal/terminal_colours.h"
#include "terminal/terminal_frame.h"

namespace zeld {

struct TerminalControls {
  std::string hide_cursor;   // terminfo civis
  std::string show_cursor;   // terminfo cnorm
  std::string clear_images;  // removes a pixel picture where clearing the screen does not
};

class ScreenWriter {
 public:
  // Encodes a pixel picture as the terminal's image sequence.
  using PixelEncoder = std::function<std::string(const RgbImage&)>;

  ScreenWriter(ColourForm colours, TerminalControls controls, PixelEncoder encoder = {});

  // The bytes that turn the terminal's screen into `next`. A frame of another
  // kind or size than the last one (and the first frame) is drawn on a
  // cleared screen.
  std::string update(const Frame& next);

  // The terminal's screen is no longer known (after a resize or a return from
  // suspension): the next update redraws everything.
  void invalidate() { previous_.reset(); }

  // The bytes that clear what the writer drew and leave the default colours,
  // before the terminal is handed back.
  std::string farewell();

 private:
  void write_cells(const Frame& next, bool full, std::string& out);
  void write_cell(int row, int column, const ScreenCell& cell, int columns, std::string& out);
  void move_to(int row, int column, std::string& out);
  void place_cursor(const Frame& next, std::string& out);

  ColourForm colours_;
  TerminalControls controls_;
  PixelEncoder encoder_;
  std::optional<Frame> previous_;
  std::optional<std::pair<int, int>> colours_set_;  // foreground, background
  std::optional<std::pair<int, int>> position_;     // where the terminal's cursor stands
  std::optional<bool> cursor_shown_;
};

// The UTF-8 bytes of a character that is safe to write: any control
// character becomes '?', so no cell can ever send the terminal a control.
std::string printable_utf8(char32_t symbol);

}  // namespace zeld
