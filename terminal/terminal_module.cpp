// zeld-terminal.so: the terminal front-end, with ncursesw's terminfo layer, for
// the program to open when it runs in the terminal; the panel beside its
// screen and the response plot as terminal text.
#include "modules/beside_screen.h"
#include "modules/entry_points.h"
#include "modules/module.h"
#include "terminal/beside_panel.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_frontend.h"
#include "terminal/terminal_plot.h"

ZELD_MODULE_ENTRY zeld::Frontend* zeld_open_frontend(std::string& failure) {
  try {
    return new zeld::TerminalFrontend();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return nullptr;
}

ZELD_MODULE_ENTRY bool zeld_paint_beside(zeld::Frontend& frontend, zeld::BesidePainter painter) {
  auto* terminal = dynamic_cast<zeld::TerminalFrontend*>(&frontend);
  if (terminal == nullptr) return false;
  terminal->paint_panel_with(
      zeld::beside_panel_painter(std::move(painter), zeld::locale_is_utf8()));
  return true;
}

ZELD_MODULE_ENTRY bool zeld_plot_bytes(const zeld::ResponsePlot& plot, int fd,
                                       const zeld::PlotPixelPainter& paint_pixels,
                                       std::string& bytes, std::string& failure) {
  try {
    zeld::PlotTerminal terminal = zeld::plot_terminal_of(fd);
    bytes = zeld::plot_bytes_for(plot, terminal, paint_pixels);
    return true;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return false;
}
