#include <cstdint>
#include <string>

#include "app/screens.h"

namespace zeld {
namespace {

constexpr std::uint8_t kDoubleHorizontal = 205;
constexpr std::uint8_t kDoubleVertical = 186;
constexpr std::uint8_t kTopLeft = 201;
constexpr std::uint8_t kTopRight = 187;
constexpr std::uint8_t kBottomLeft = 200;
constexpr std::uint8_t kBottomRight = 188;

void print_glyph_at(Console& console, int row, int column, std::uint8_t glyph) {
  print_at(console, row, column, repeat_glyph(1, glyph));
}

}  // namespace

void print_at(Console& console, int row, int column, std::string_view text) {
  console.move_cursor(row, column);
  console.print_line(text);
}

void draw_double_frame(Console& console, int top, int bottom, int left, int right) {
  const std::string horizontal = repeat_glyph(right - left - 1, kDoubleHorizontal);
  print_at(console, top, left + 1, horizontal);
  print_glyph_at(console, top, left, kTopLeft);
  print_glyph_at(console, top, right, kTopRight);
  for (int row = top + 1; row < bottom; ++row) {
    print_glyph_at(console, row, left, kDoubleVertical);
    print_glyph_at(console, row, right, kDoubleVertical);
  }
  print_at(console, bottom, left + 1, horizontal);
  print_glyph_at(console, bottom, left, kBottomLeft);
  print_glyph_at(console, bottom, right, kBottomRight);
}

void draw_counted_rows(Console& console, float first_row, float row_step, float last_count,
                       int column, std::string_view text) {
  float counter = 1.0f;
  float row = first_row;
  while (!(counter > last_count)) {
    print_at(console, static_cast<int>(row), column, text);
    row += row_step;
    counter += 2.0f;
  }
}

}  // namespace zeld
