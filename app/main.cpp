// zeld: the interactive program in the terminal (or its own window), and the
// scripted commands `design`, `analyze`, `spice`, `schematic`, `bom` and
// `kicad`.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "app/ascii_output.h"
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
  // A locale that is not UTF-8: what the program writes, in ASCII.
  if (!zeld::environment_locale_is_utf8()) {
    zeld::AsciiOutput out(std::cout.rdbuf());
    zeld::AsciiOutput err(std::cerr.rdbuf());
    std::ostream ascii_out(&out);
    std::ostream ascii_err(&err);
    const int status = zeld::run_command_line(argc, argv, setup, ascii_out, ascii_err);
    ascii_out.flush();
    ascii_err.flush();
    return status;
  }
  return zeld::run_command_line(argc, argv, setup, std::cout, std::cerr);
}
