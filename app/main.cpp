// zeld: the interactive program in the terminal (or its own window), and the
// scripted commands `design`, `analyze`, `spice`, `schematic`, `bom` and
// `kicad`.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "app/command_line.h"

int main(int argc, char** argv) {
  // A file grown past the size limit fails its write (EFBIG), which the
  // program reports with status 1, rather than ending it without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  zeld::CommandLineSetup setup;
  setup.version = ZELD_VERSION;
#ifdef ZELD_HAVE_WINDOW
  setup.window_front_end = true;
#endif
  setup.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  setup.input = &std::cin;
  return zeld::run_command_line(argc, argv, setup, std::cout, std::cerr);
}
