// What the terminal can do, as its terminfo entry (ncursesw's terminfo
// layer) tells: the alternate screen, cursor visibility, the bell, colours;
// and what the environment tells of it: the locale's character set.
#pragma once

#include <string>

namespace zeld {

struct TerminalCapabilities {
  std::string enter_alternate_screen;  // smcup
  std::string leave_alternate_screen;  // rmcup
  std::string hide_cursor;             // civis
  std::string show_cursor;             // cnorm
  std::string bell;                    // bel
  int colours = 0;                     // colors
  bool direct_colour = false;          // the RGB or Tc extension
  bool places_cursor = false;          // cup: the screen can be addressed
  bool erase_paints = false;           // bce: erasing paints the current background
  int columns = 0;                     // the entry's size, for a terminal that does not tell
  int rows = 0;
};

// The capabilities of the terminal TERM names, for the terminal on `fd`.
// Throws TerminalUnavailable when TERM is unset or names no known terminal.
TerminalCapabilities load_capabilities(int fd);

// Whether the locale's character set is UTF-8.
bool locale_is_utf8();

// The environment variable `name`; empty when it is unset.
std::string environment(const char* name);

}  // namespace zeld
