#include "terminal/terminal_writer.h"

#include <utility>

#include "console/codepage.h"

namespace zeld {
namespace {

constexpr const char* kResetRendition = "\x1b[0m";
constexpr const char* kClearScreen = "\x1b[H\x1b[2J";

bool is_control(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF;
}

std::string cursor_position(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string printable_utf8(char32_t symbol) {
  if (is_control(symbol)) symbol = U'?';
  return to_utf8(symbol);
}

ScreenWriter::ScreenWriter(ColourForm colours, TerminalControls controls, PixelEncoder encoder)
    : colours_(colours), controls_(std::move(controls)), encoder_(std::move(encoder)) {}

std::string ScreenWriter::update(const Frame& next) {
  std::string out;
  const bool full = !previous_ || previous_->kind != next.kind ||
                    previous_->columns != next.columns || previous_->rows != next.rows;
  if (full) {
    if (cursor_shown_.value_or(true)) {
      out += controls_.hide_cursor;
      cursor_shown_ = false;
    }
    if (!previous_ || previous_->kind == FrameKind::Pixels) out += controls_.clear_images;
    out += kResetRendition;
    out += kClearScreen;
    colours_set_.reset();
    position_ = {1, 1};
  }
  switch (next.kind) {
    case FrameKind::Cells:
      write_cells(next, full, out);
      break;
    case FrameKind::Pixels:
      if ((full || previous_->image != next.image) && encoder_) {
        move_to(1, 1, out);
        out += encoder_(next.image);
        position_.reset();
        colours_set_.reset();
      }
      break;
    case FrameKind::EnlargeRequest:
      if (full || previous_->notice != next.notice) {
        if (!full) out += kClearScreen;
        out += kResetRendition;
        colours_set_.reset();
        move_to(1, 1, out);
        for (char ch : next.notice) out += printable_utf8(static_cast<unsigned char>(ch));
        position_.reset();
      }
      break;
  }
  place_cursor(next, out);
  previous_ = next;
  return out;
}

void ScreenWriter::write_cells(const Frame& next, bool full, std::string& out) {
  for (int row = 1; row <= next.rows; ++row) {
    for (int column = 1; column <= next.columns; ++column) {
      const ScreenCell& cell = next.at(row, column);
      if (full || previous_->at(row, column) != cell) {
        write_cell(row, column, cell, next.columns, out);
      }
    }
  }
}

void ScreenWriter::write_cell(int row, int column, const ScreenCell& cell, int columns,
                              std::string& out) {
  move_to(row, column, out);
  const std::pair<int, int> colours{cell.foreground, cell.background};
  if (colours_set_ != colours) {
    out += colour_sgr(cell.foreground, cell.background, colours_);
    colours_set_ = colours;
  }
  out += printable_utf8(cell.symbol);
  // After the frame's last column the terminal may hold the cursor at the
  // margin; its position is then not relied upon.
  if (column < columns) {
    position_ = {row, column + 1};
  } else {
    position_.reset();
  }
}

void ScreenWriter::move_to(int row, int column, std::string& out) {
  const std::pair<int, int> target{row, column};
  if (position_ == target) return;
  out += cursor_position(row, column);
  position_ = target;
}

void ScreenWriter::place_cursor(const Frame& next, std::string& out) {
  if (next.cursor_visible) {
    move_to(next.cursor_row, next.cursor_column, out);
    if (!cursor_shown_.value_or(false)) {
      out += controls_.show_cursor;
      cursor_shown_ = true;
    }
  } else if (cursor_shown_.value_or(true)) {
    out += controls_.hide_cursor;
    cursor_shown_ = false;
  }
}

std::string ScreenWriter::farewell() {
  std::string out;
  if (previous_ && previous_->kind == FrameKind::Pixels) out += controls_.clear_images;
  out += kResetRendition;
  out += kClearScreen;
  previous_.reset();
  colours_set_.reset();
  position_.reset();
  cursor_shown_.reset();
  return out;
}

}  // namespace zeld
