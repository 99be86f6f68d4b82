#include "console/console.h"

#include <algorithm>
#include <stdexcept>

namespace zeld {

Console::Console(Frontend& frontend, CanvasPixels pixels) : frontend_(frontend), canvas_(pixels) {}

void Console::set_colors(int foreground, int background) {
  set_foreground(foreground);
  background_ = background & 15;
}

void Console::set_foreground(int foreground) {
  foreground_ = foreground & 15;
  canvas_.set_foreground(foreground_);
}

void Console::enter_text_mode() {
  if (mode_ == ScreenMode::Text) return;
  mode_ = ScreenMode::Text;
  // The picture is gone; the text screen comes back blank.
  for (auto& row : text_) std::fill(std::begin(row), std::end(row), TextCell{});
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void Console::enter_graphics_mode() {
  mode_ = ScreenMode::Graphics;
  canvas_.enter_graphics_mode();
  foreground_ = 15;
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void Console::clear_screen() {
  if (mode_ == ScreenMode::Text) {
    const TextCell blank{' ', static_cast<std::uint8_t>(foreground_),
                         static_cast<std::uint8_t>(background_)};
    for (auto& row : text_) std::fill(std::begin(row), std::end(row), blank);
  } else {
    const int foreground = canvas_.foreground();
    canvas_.enter_graphics_mode();
    canvas_.set_foreground(foreground);
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void Console::move_cursor(int row, int column) {
  if (row < 1 || row > rows() || column < 1 || column > kColumns) {
    throw std::out_of_range("cursor position outside the screen");
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

void Console::print_item(std::string_view text) {
  const int columns_left = kColumns + 1 - cursor_column_;
  if (static_cast<int>(text.size()) > columns_left && cursor_column_ != 1) line_end();
  for (char ch : text) put_character(static_cast<std::uint8_t>(ch));
}

void Console::print_line(std::string_view text) {
  print_item(text);
  line_end();
}

void Console::print_text(std::string_view text) {
  print_item(text);
}

void Console::put_character(std::uint8_t glyph) {
  if (cursor_column_ > kColumns) line_end();
  put_glyph_at_cursor(glyph);
  ++cursor_column_;
}

void Console::put_glyph_at_cursor(std::uint8_t glyph) {
  if (mode_ == ScreenMode::Text) {
    text_[cursor_row_ - 1][cursor_column_ - 1] = TextCell{
        glyph, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  } else {
    canvas_.print_glyph(cursor_row_, cursor_column_, glyph, foreground_);
  }
}

void Console::line_end() {
  cursor_column_ = 1;
  const int window_last_row = rows() - 1;
  if (cursor_row_ >= window_last_row) {
    scroll_window();
    cursor_row_ = window_last_row;
  } else {
    ++cursor_row_;
  }
}

void Console::scroll_window() {
  // Echoed characters inside the window move up with it; one on the screen's
  // last row stays where it is.
  for (CellPosition& echo : echoed_) {
    if (echo.row < rows()) --echo.row;
  }
  if (mode_ == ScreenMode::Graphics) {
    canvas_.scroll_text_window();
    return;
  }
  const int window_last_row = kTextRows - 1;
  for (int row = 0; row + 1 < window_last_row; ++row) {
    std::copy(std::begin(text_[row + 1]), std::end(text_[row + 1]), std::begin(text_[row]));
  }
  const TextCell blank{' ', static_cast<std::uint8_t>(foreground_),
                       static_cast<std::uint8_t>(background_)};
  std::fill(std::begin(text_[window_last_row - 1]), std::end(text_[window_last_row - 1]), blank);
}

void Console::beep() {
  frontend_.beep();
}

const TextCell& Console::text_cell(int row, int column) const {
  return text_[row - 1][column - 1];
}

// Backspace: the cell of the last echoed character becomes blank and the
// cursor stands on it. After a wrap on the screen's last row, which does not
// scroll, that cell is on the last row while the cursor is on the row above.
void Console::erase_last_echo() {
  const CellPosition echo = echoed_.back();
  echoed_.pop_back();
  if (echo.row < 1) {  // scrolled out of the window: nothing left to erase
    cursor_row_ = 1;
    cursor_column_ = 1;
    return;
  }
  cursor_row_ = echo.row;
  cursor_column_ = echo.column;
  put_glyph_at_cursor(' ');
}

std::string Console::read_line() {
  std::string line;
  reading_ = true;
  echoed_.clear();
  struct ReadingFlag {
    Console& console;
    ~ReadingFlag() {
      console.reading_ = false;
      console.echoed_.clear();
    }
  } reading_flag{*this};
  for (;;) {
    const Key key = frontend_.read_key(*this);
    switch (key.kind) {
      case KeyKind::Enter:
        return line;
      case KeyKind::Backspace:
        if (!line.empty()) {
          line.pop_back();
          erase_last_echo();
        }
        break;
      case KeyKind::Character:
        if (line.size() < kLongestAnswer) {
          line.push_back(static_cast<char>(key.code));
          put_character(key.code);
          echoed_.push_back({cursor_row_, cursor_column_ - 1});
        }
        break;
    }
  }
}

namespace {

bool is_leading_blank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n';
}

}  // namespace

std::optional<std::string> answer_from_line(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size() && is_leading_blank(line[pos])) ++pos;
  std::string answer;
  std::size_t rest;
  if (pos < line.size() && line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    if (close == std::string_view::npos) return std::string(line.substr(pos + 1));
    answer = line.substr(pos + 1, close - pos - 1);
    rest = close + 1;
  } else {
    const std::size_t comma = line.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::size_t last = end;
    while (last > pos && line[last - 1] == ' ') --last;
    answer = line.substr(pos, last - pos);
    rest = end;
  }
  for (std::size_t i = rest; i < line.size(); ++i) {
    if (line[i] != ' ' && line[i] != '\t') return std::nullopt;
  }
  return answer;
}

std::string Console::read_answer(std::string_view prompt) {
  for (;;) {
    print_text(prompt);
    const std::string line = read_line();
    line_end();
    if (auto answer = answer_from_line(line)) return *answer;
    line_end();
    print_line("Redo from start");
  }
}

std::string repeat_glyph(int count, std::uint8_t code) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(code));
}

std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

std::string left_chars(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, std::min(count, text.size())));
}

}  // namespace zeld
