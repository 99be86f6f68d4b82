// Turns frames into the bytes that bring the terminal from what it shows to
// the next frame. The writer keeps the whole terminal as it left it, cell by
// cell, and writes only the cells that differ, with few bytes: a colour
// change names only the colour that changes, a run of blanks is erased
// rather than written where that is shorter, the cursor moves by the
// shortest sequence. Everything around the PC screen is painted black, like
// a monitor's border. The screen's content is written as our own ECMA-48
// sequences, not through curses' window layer, because exact 24-bit colours
// and pixel pictures are beyond what curses can carry; terminfo supplies the
// terminal's own controls for cursor visibility, and the pixel picture's
// removal is kitty's own sequence (kKittyDeleteImages).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal/terminal_colours.h"
#include "terminal/terminal_frame.h"

namespace zeld {

struct TerminalControls {
  std::string hide_cursor;   // terminfo civis
  std::string show_cursor;   // terminfo cnorm
  std::string clear_images;  // removes a pixel picture where clearing the screen does not
  // Erasing paints the current background (terminfo bce): blank runs and the
  // cleared screen then cost one sequence each.
  bool erase_paints = true;
};

class ScreenWriter {
 public:
  // Encodes a pixel frame's picture as the terminal's sequences, cursor
  // placement included.
  using PixelEncoder = std::function<std::string(const Frame&)>;
  // Draws a printed character over the picture in pixels, from the cursor
  // on the terminal cell holding the text cell's top-left pixel, leaving
  // the cursor there; nothing where the character goes as text instead.
  using GlyphEncoder = std::function<std::optional<std::string>(
      const PicturePlacement&, int row, int column, std::uint8_t glyph, int foreground)>;

  ScreenWriter(ColourForm colours, TerminalControls controls, PixelEncoder encoder = {},
               GlyphEncoder glyphs = {});

  // The bytes that turn the terminal's screen into `next`. A frame of another
  // kind, size or place than the last one (and the first frame) is drawn on
  // a cleared screen. A pixel picture is sent again only when more than its
  // printed characters changed; those are written as characters over it.
  std::string update(const Frame& next);

  // The terminal's screen is no longer known (after a resize or a return from
  // suspension): the next update redraws everything.
  void invalidate() { previous_.reset(); }

  // The bytes that clear what the writer drew and leave the default colours,
  // before the terminal is handed back.
  std::string farewell();

 private:
  struct Grid {
    int columns = 0;
    int rows = 0;
    std::vector<ScreenCell> cells;
    ScreenCell& at(int row, int column) {
      return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }
    const ScreenCell& at(int row, int column) const {
      return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }
  };

  // What a frame must share with the last one to be drawn over it: its kind,
  // size and place, and a pixel frame's picture placement.
  struct Shape {
    FrameKind kind;
    int columns, rows, terminal_columns, terminal_rows, origin_row, origin_column;
    PicturePlacement placement;
    bool operator==(const Shape&) const = default;
    static Shape of(const Frame& frame);
  };

  void clear_screen(const Frame& next, std::string& out);
  Grid wanted_cells(const Frame& next) const;
  bool picture_must_be_sent(const Frame& next, bool full);
  void send_picture(const Frame& next, std::string& out);
  void draw_glyphs(const Frame& next, std::string& out);
  void write_row(const Grid& want, int row, std::string& out);
  void write_cell(const Grid& want, int row, int column, std::string& out);
  // Erases the run of blanks from (row, column) when that is shorter than
  // writing it; returns the cells erased, 0 when it was not.
  int erase_blanks(const Grid& want, int row, int column, std::string& out);
  void set_colours(std::optional<int> foreground, int background, std::string& out);
  void move_to(const Grid& want, int row, int column, std::string& out);
  void place_cursor(const Frame& next, std::string& out);

  ColourForm colours_;
  TerminalControls controls_;
  PixelEncoder encoder_;
  GlyphEncoder glyph_encoder_;
  std::optional<Shape> previous_;          // the last frame's; none when the screen is not known
  Grid shown_;                             // what the terminal shows, cell by cell
  RgbImage shown_picture_;                 // the pixel picture last sent
  std::vector<bool> overlaid_;             // picture cells written over since it was sent
  std::vector<bool> in_pixels_;            // those drawn in pixels by the glyph encoder
  std::vector<ScreenCell> overlay_shown_;  // what is drawn over each picture cell
  std::optional<int> foreground_;          // the terminal's colours, when known
  std::optional<int> background_;
  std::optional<std::pair<int, int>> position_;  // where the terminal's cursor stands
  std::optional<bool> cursor_shown_;
};

// The UTF-8 bytes of a character that is safe to write: any control
// character becomes '?', so no cell can ever send the terminal a control.
std::string printable_utf8(char32_t symbol);

}  // namespace zeld
