// The console: the 80x25 colour text screen, the cursor and the keyboard
// dialogue, and the same printing rules on the 80x30 text grid of the graphics
// screen. Headless: a Frontend shows it and delivers keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "graphics/canvas.h"

namespace zeld {

inline constexpr int kColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsRows = 30;
inline constexpr std::size_t kLongestAnswer = 255;

struct TextCell {
  std::uint8_t glyph = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;  // as set, 0..15; shown as background & 7
  // The background colour the screen shows: indices 8..15 show as index - 8.
  std::uint8_t shown_background() const { return background & 7; }
  bool operator==(const TextCell&) const = default;
};

enum class ScreenMode { Text, Graphics };

class Console {
 public:
  // A console whose graphics screen keeps only its text grid (`pixels` is
  // GridOnly) serves to read back what was printed; it cannot be shown.
  explicit Console(Frontend& frontend, CanvasPixels pixels = CanvasPixels::Kept);

  // --- operations of the program's screens ---
  void set_colors(int foreground, int background);
  // On the graphics screen the colours take a foreground alone.
  void set_foreground(int foreground);
  void enter_text_mode();
  // Switches to the graphics screen: every pixel black, foreground 15.
  void enter_graphics_mode();
  void clear_screen();
  void move_cursor(int row, int column);
  void print_line(std::string_view text);
  void print_text(std::string_view text);
  void line_end();
  void beep();
  std::string read_answer(std::string_view prompt);

  GraphicsCanvas& canvas() { return canvas_; }

  // --- what a front-end shows ---
  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::Text ? kTextRows : kGraphicsRows; }
  // Cell of the text screen, row 1..25, column 1..80.
  const TextCell& text_cell(int row, int column) const;
  const GraphicsCanvas& canvas() const { return canvas_; }
  int cursor_row() const { return cursor_row_; }
  // 1..80, or 81 after a print that filled column 80.
  int cursor_column() const { return cursor_column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // True while read_answer waits for keys: the cursor is shown then.
  bool reading() const { return reading_; }

 private:
  void put_character(std::uint8_t glyph);
  void put_glyph_at_cursor(std::uint8_t glyph);
  void print_item(std::string_view text);
  void scroll_window();
  void erase_last_echo();
  std::string read_line();

  Frontend& frontend_;
  ScreenMode mode_ = ScreenMode::Text;
  TextCell text_[kTextRows][kColumns];
  GraphicsCanvas canvas_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool reading_ = false;
  // Where each character of the line being read was echoed, kept up to date
  // when the window scrolls: Backspace erases the cell of the last one.
  struct CellPosition {
    int row;
    int column;
  };
  std::vector<CellPosition> echoed_;
};

// The answer a typed line gives: quoted up to the closing quote (or the end),
// else up to the first comma with trailing spaces removed, leading blanks
// skipped. Nothing when anything but blanks follows the answer: the prompt
// then says "Redo from start" and asks again.
std::optional<std::string> answer_from_line(std::string_view line);
// A text of `count` copies of code page 437 character `code`.
std::string repeat_glyph(int count, std::uint8_t code);
// The text's leading number as a double, 0 when there is none. Blanks are
// ignored anywhere; decimal with E or D exponent, &H hexadecimal, &O or &
// octal.
double text_to_number(std::string_view text);
// Letters a..z made A..Z, every other character unchanged.
std::string to_upper(std::string_view text);
// The first `count` characters of the text (all of it when shorter).
std::string left_chars(std::string_view text, std::size_t count);

}  // namespace zeld
