#include "terminal/terminal_capabilities.h"

#include <curses.h>
#include <langinfo.h>
#include <strings.h>
#include <term.h>
// term.h names capabilities as macros; these clash with our field names.
#undef bell
#undef columns
#undef lines

#include <cstdlib>

#include "terminal/terminal_frontend.h"

namespace zeld {
namespace {

std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool flag_capability(const char* name) {
  return tigetflag(name) > 0;
}

// RGB may be a flag, a number or a string; Tc is tmux's flag for the same.
bool has_direct_colour() {
  if (flag_capability("RGB") || flag_capability("Tc")) return true;
  if (tigetnum("RGB") > 0) return true;
  return !string_capability("RGB").empty();
}

}  // namespace

TerminalCapabilities load_capabilities(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw TerminalUnavailable("TERM is not set: the terminal type is unknown");
  }
  int error = 0;
  if (setupterm(term, fd, &error) != OK) {
    throw TerminalUnavailable(std::string("the terminal type \"") + term +
                              "\" has no terminfo entry");
  }
  TerminalCapabilities capabilities;
  capabilities.enter_alternate_screen = string_capability("smcup");
  capabilities.leave_alternate_screen = string_capability("rmcup");
  capabilities.hide_cursor = string_capability("civis");
  capabilities.show_cursor = string_capability("cnorm");
  capabilities.bell = string_capability("bel");
  capabilities.colours = tigetnum("colors");
  capabilities.direct_colour = has_direct_colour();
  capabilities.places_cursor = !string_capability("cup").empty();
  capabilities.erase_paints = flag_capability("bce");
  capabilities.columns = tigetnum("cols");
  capabilities.rows = tigetnum("lines");
  del_curterm(cur_term);
  return capabilities;
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace zeld
