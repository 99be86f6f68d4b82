// The intro screen: title bar, two double-line frames with their shadows and
// the description of the program.
#include <array>

#include "app/screens.h"

namespace zeld {
namespace {

constexpr std::array<std::string_view, 7> kDescription = {
    "     This program computes the value of  ", " the components required to build an     ",
    " active low-pass filter using a bipolar  ", " op-amp. It employs a dual supply rail   ",
    " with a gain of one (less at higher      ", " frequencies). You select first, second  ",
    " or third order design.                  "};

}  // namespace

void show_intro_screen(Console& console) {
  console.set_colors(1, 3);
  console.clear_screen();

  console.set_colors(15, 1);
  print_at(console, 2, 1,
           "                                       ZELD                                     ");
  print_at(console, 6, 21, "      LOW-PASS ACTIVE OP-AMP FILTER      ");
  print_at(console, 7, 21, std::string(41, ' '));

  console.set_colors(14, 9);
  draw_double_frame(console, 5, 8, 20, 62);
  draw_double_frame(console, 11, 19, 20, 62);

  console.set_colors(0, 0);
  draw_counted_rows(console, 6.0f, 1.0f, 6.0f, 63, "  ");
  print_at(console, 9, 22, std::string(43, ' '));
  draw_counted_rows(console, 12.0f, 1.0f, 15.0f, 63, "  ");
  print_at(console, 20, 22, std::string(43, ' '));

  console.set_colors(15, 1);
  int row = 12;
  for (std::string_view line : kDescription) print_at(console, row++, 21, line);
  print_at(console, 25, 1,
           "                            Press <ENTER> to continue.                          ");

  console.move_cursor(25, 55);
  console.read_answer("");
}

}  // namespace zeld
