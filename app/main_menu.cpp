// The main menu and the invalid-selection screen.
#include <array>

#include "app/screens.h"

namespace zeld {
namespace {

struct MenuLine {
  int row;
  std::string_view text;
};

constexpr std::array<MenuLine, 5> kMenuLines = {{
    {9, " (1) First order filter.   "},
    {11, " (2) Second order filter.  "},
    {13, " (3) Third order filter.   "},
    {15, " (4) Quit this program.    "},
    {17, "     Selection is          "},
}};

void draw_title_frame(Console& console) {
  console.set_colors(14, 9);
  draw_double_frame(console, 5, 7, 27, 53);
  print_at(console, 6, 28, "        MAIN MENU        ");
}

}  // namespace

void show_main_menu(Console& console, PassState& state) {
  console.enter_text_mode();
  console.set_colors(0, 3);
  console.clear_screen();

  console.set_colors(15, 1);
  print_at(console, 2, 1, kTitleBar);
  print_at(console, 25, 1,
           "                 Make a selection from the MAIN MENU then <ENTER>.              ");

  draw_title_frame(console);

  console.set_colors(0, 7);
  draw_counted_rows(console, 8.0f, 2.0f, 11.0f, 27, std::string(27, ' '));

  console.set_colors(0, 0);
  draw_counted_rows(console, 6.0f, 1.0f, 25.0f, 54, "  ");
  print_at(console, 19, 28, std::string(28, ' '));

  console.set_colors(0, 7);
  for (const MenuLine& line : kMenuLines) print_at(console, line.row, 27, line.text);

  console.set_colors(15, 1);
  print_at(console, 17, 45, "   ");
  console.move_cursor(17, 46);
  state.menu_selection = console.read_answer("");
}

void show_invalid_selection(Console& console) {
  console.set_colors(15, 1);
  console.clear_screen();
  console.beep();
  print_at(console, 12, 18, "You must select 1 to 4 from the MAIN MENU.");
  console.move_cursor(14, 18);
  console.read_answer("Press <ENTER> to return to the MAIN MENU.");
}

}  // namespace zeld
