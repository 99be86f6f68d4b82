// zeld: the interactive program in the terminal (or its own window), and the
// scripted `design` command.
#include <CLI/CLI.hpp>
#include <clocale>
#include <iostream>
#include <memory>

#include "app/analysis_cli.h"
#include "app/design_command.h"
#include "app/main_loop.h"
#include "app/module_parts.h"
#include "files/data_directory.h"

namespace {

constexpr const char* kDescription =
    "ZELD designs unity-gain active low-pass filters of the first, second or third order "
    "around a bipolar op-amp on a dual supply: it computes the resistors and capacitors "
    "for a cutoff frequency, picks the nearest standard values and draws the circuit.";

// Runs the interactive program; the front-end is gone (the terminal restored)
// before anything is written to stderr.
int run_interactive(bool window, const std::filesystem::path& data_directory) {
  std::unique_ptr<zeld::Frontend> frontend;
  try {
    frontend = zeld::open_frontend(window ? "window" : "terminal");
  } catch (const zeld::FrontendUnavailable& failure) {
    std::cerr << "zeld: " << failure.what() << '\n';
    return 2;
  }
  int status = 0;
  std::string message;
  try {
    zeld::Console console(*frontend);
    zeld::run_program(console, data_directory);
  } catch (const zeld::ProgramEnd& end) {
    status = end.status;
    message = end.message;
  } catch (const std::exception& failure) {  // a DataFault among them
    status = 1;
    message = failure.what();
  }
  frontend.reset();
  if (!message.empty()) std::cerr << "zeld: " << message << '\n';
  return status;
}

// Output that never reached standard output (help or version text to a full
// disk) fails the program with one line on stderr.
int with_output_checked(int status) {
  if (!std::cout.flush()) {
    std::cerr << "zeld: cannot write to standard output\n";
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{kDescription, "zeld"};
  app.set_version_flag("--version", std::string("zeld ") + ZELD_VERSION);
  std::string data_directory;
  app.add_option("--data-dir", data_directory,
                 "Directory of the standard-value tables (1RESARY.DAT, 5RESARY.DAT, "
                 "10RESARY.DAT, CAPTRARY.DAT); default: <directory of zeld>/../share/zeld")
      ->type_name("DIR");
  bool window = false;
#ifdef ZELD_HAVE_WINDOW
  app.add_flag("--window", window, "Run in a window of its own instead of the terminal");
#else
  app.footer("This build has no window front-end: it was built without SDL2.");
#endif

  zeld::DesignRequest request;
  CLI::App* design =
      app.add_subcommand("design", "Run one design without a screen and print the value report");
  design->fallthrough();
  design->add_option("--order", request.order, "Filter order: 1, 2 or 3")
      ->required()
      ->type_name("N");
  design
      ->add_option("--cutoff", request.cutoff,
                   "Cutoff frequency in hertz, read as at the parameter prompt")
      ->required();
  design->add_option("--tolerance", request.tolerance,
                     "Resistor tolerance: 1, 5 or 10 per cent; anything else picks 1 %");
  design->add_flag("--json", request.json, "Print the design as one JSON object");
  std::string png;
  design
      ->add_option("--png", png,
                   "Also write the result screen as a PNG picture to FILE; - writes it to "
                   "standard output in place of the report")
      ->type_name("FILE");

  const auto analysis = zeld::add_analysis_commands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return with_output_checked(status == 0 ? 0 : 2);
  }

  const std::filesystem::path directory = data_directory.empty()
                                              ? zeld::default_data_directory()
                                              : std::filesystem::path(data_directory);
  // zeld analyze and zeld spice write ASCII alone: they need no locale.
  if (analysis->chosen()) return analysis->run(directory, std::cout, std::cerr);
  // Characters only: numbers are read and written the same in every locale.
  std::setlocale(LC_CTYPE, "");
  if (*design) {
    request.data_directory = directory;
    if (!png.empty()) request.png = png;
    return zeld::run_design_command(request, std::cout, std::cerr);
  }
  return run_interactive(window, directory);
}
