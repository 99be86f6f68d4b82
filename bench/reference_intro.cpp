// The smallest ncursesw program that does what zeld's start does in a
// terminal: fill the 80x25 screen's 2000 cells (a coloured background, a
// title bar, two double-line frames with text in them) and wait for a key.
#include <curses.h>

#include <clocale>

namespace {

void double_frame(int top, int left, int bottom, int right) {
  mvadd_wch(top, left, WACS_D_ULCORNER);
  mvadd_wch(top, right, WACS_D_URCORNER);
  mvadd_wch(bottom, left, WACS_D_LLCORNER);
  mvadd_wch(bottom, right, WACS_D_LRCORNER);
  for (int x = left + 1; x < right; ++x) {
    mvadd_wch(top, x, WACS_D_HLINE);
    mvadd_wch(bottom, x, WACS_D_HLINE);
  }
  for (int y = top + 1; y < bottom; ++y) {
    mvadd_wch(y, left, WACS_D_VLINE);
    mvadd_wch(y, right, WACS_D_VLINE);
    for (int x = left + 1; x < right; ++x) mvaddch(y, x, ' ');
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  init_pair(1, COLOR_BLUE, COLOR_CYAN);
  init_pair(2, COLOR_WHITE, COLOR_BLUE);
  init_pair(3, COLOR_YELLOW, COLOR_BLUE);
  attrset(COLOR_PAIR(1));
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) mvaddch(y, x, ' ');
  }
  attrset(COLOR_PAIR(2) | A_BOLD);
  mvprintw(1, 0, "%39s%-41s", "", "ZELD");
  attrset(COLOR_PAIR(3) | A_BOLD);
  double_frame(4, 7, 8, 61);
  double_frame(10, 18, 19, 61);
  attrset(COLOR_PAIR(2) | A_BOLD);
  mvprintw(5, 20, "      LOW-PASS ACTIVE OP-AMP FILTER      ");
  mvprintw(12, 20, "     This program computes the value of  ");
  mvprintw(24, 0, "%28s%-52s", "", "Press <ENTER> to continue.");
  refresh();
  getch();
  endwin();
}
