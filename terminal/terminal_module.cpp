// zeld-terminal.so: the terminal front-end, with ncursesw's terminfo layer, for
// the program to open when it runs in the terminal.
#include "modules/entry_points.h"
#include "modules/module.h"
#include "terminal/terminal_frontend.h"

ZELD_MODULE_ENTRY zeld::Frontend* zeld_open_frontend(std::string& failure) {
  try {
    return new zeld::TerminalFrontend();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return nullptr;
}
