#include "app/screens.h"

namespace zeld {

void print_at(Console& console, int row, int column, std::string_view text) {
  console.move_cursor(row, column);
  console.print_line(text);
}

void draw_counted_rows(Console& console, float first_row, float row_step, float last_count,
                       int column, std::string_view text) {
  float counter = 1.0f;
  float row = first_row;
  while (!(counter > last_count)) {
    print_at(console, static_cast<int>(row), column, text);
    row += row_step;
    counter += 1.0f;
    counter += 1.0f;
  }
}

}  // namespace zeld
