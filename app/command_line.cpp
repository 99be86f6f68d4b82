#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/analysis_cli.h"
#include "app/command_line_errors.h"
#include "app/command_status.h"
#include "app/design_batch.h"
#include "app/design_choice_cli.h"
#include "app/design_command.h"
#include "app/error_lines.h"
#include "app/export_commands.h"
#include "app/failure_text.h"
#include "app/help_text.h"
#include "app/interactive_session.h"
#include "app/main_loop.h"
#include "app/option_checks.h"
#include "files/data_directory.h"
#include "modules/module_parts.h"

namespace zeld {
namespace {

constexpr const char* kDescription =
    "ZELD designs unity-gain active low-pass filters of the first, second or third order "
    "around a bipolar op-amp on a dual supply: it computes the resistors and capacitors "
    "for a cutoff frequency, picks the nearest standard values and draws the circuit.";

// Runs the interactive program; the front-end is gone (the terminal restored)
// before anything is written to stderr, or the designs to stdout after choice 4.
int run_interactive(bool window, const std::filesystem::path& data_directory,
                    const InteractiveOptions& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<Frontend> frontend;
  try {
    frontend = open_frontend(window ? "window" : "terminal");
  } catch (const FrontendUnavailable& failure) {
    err << "zeld: " << failure.what() << '\n';
    return 2;
  }
  InteractiveSession session(options);
  if (options.panel) paint_beside_screen(*frontend, session.panel_painter());
  int status = 0;
  std::string message;
  bool quit_by_choice = false;
  try {
    Console console(*frontend);
    run_program(console, data_directory, &session);
    quit_by_choice = true;
  } catch (const ProgramEnd& end) {
    status = end.status;
    message = end.message;
  } catch (const std::exception& failure) {  // a DataFault among them
    status = 1;
    message = failure_text(failure);
  }
  frontend.reset();
  if (!message.empty()) err << "zeld: " << message << '\n';
  if (quit_by_choice) write_session_summary(session.designs(), out);
  return status;
}

// Output that never reached standard output (help or version text to a full
// disk) fails the program with one line on stderr; a command that failed has
// said why already, its own output's failure among the reasons.
int with_output_checked(int status, std::ostream& out, std::ostream& err) {
  if (status != 0) {
    out.flush();
    return status;
  }
  if (const int failed = flushed_status(out, err)) return failed;
  return status;
}

// Whether `word` stands among the arguments: a command gets its options only
// then, as building every option of every command costs a short run much.
bool named_on_command_line(int argc, char** argv, std::string_view word) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == word) return true;
  }
  return false;
}

}  // namespace

namespace {

int run_with_one_line_errors(int argc, char** argv, const CommandLineSetup& setup,
                             std::ostream& out, std::ostream& err) {
  CLI::App app{kDescription, "zeld"};
  app.set_version_flag("--version", "zeld " + setup.version);
  std::string data_directory;
  app.add_option("--data-dir", data_directory,
                 "Directory of the standard-value tables (1RESARY.DAT, 5RESARY.DAT, "
                 "10RESARY.DAT, CAPTRARY.DAT); default: <directory of zeld>/../share/zeld")
      ->check(non_empty())
      ->type_name("DIR");
  bool window = false;
  if (setup.window_front_end) {
    app.add_flag("--window", window, "Run in a window of its own instead of the terminal");
  } else {
    app.footer("This build has no window front-end: it was built without SDL2.");
  }

  bool no_panel = false;
  app.add_flag("--no-panel", no_panel,
               "No analysis panel right of the result screen in a wide terminal "
               "(ZELD_PANEL=0 does the same)");
  bool no_summary = false;
  app.add_flag("--no-summary", no_summary,
               "Write nothing to standard output at choice 4 (by default: the value report of "
               "every design of the session)");

  DesignRequest request;
  std::string png;
  bool batch = false;
  CLI::App* design =
      app.add_subcommand("design", "Run one design without a screen and print the value report");
  if (named_on_command_line(argc, argv, "design")) {
    add_design_options(*design, request, png);
    design->add_flag("--batch", batch,
                     "Read requests from standard input, one JSON object a line (these options "
                     "by their long names), and print one JSON line for each");
    // A batch takes its requests from its input alone.
    if (named_on_command_line(argc, argv, "--batch")) {
      for (CLI::Option* option : design->get_options()) option->required(false);
    }
  }

  const auto analysis = add_analysis_commands(app, {named_on_command_line(argc, argv, "analyze"),
                                                    named_on_command_line(argc, argv, "spice")});

  const auto exports = add_export_commands(
      app, {named_on_command_line(argc, argv, "schematic"),
            named_on_command_line(argc, argv, "bom"), named_on_command_line(argc, argv, "kicad")});

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& asked) {  // --help and --version
    // The help wrapped to the width it is read in.
    std::ostringstream help;
    const int status = app.exit(asked, help, err);
    out << wrapped_help(help.str(), help_width(setup.output_is_terminal));
    return with_output_checked(status, out, err);
  } catch (const CLI::ParseError& error) {
    err << command_line_error(app, error, {argv + 1, argv + argc});
    return 2;
  }

  const std::filesystem::path directory =
      data_directory.empty() ? default_data_directory() : std::filesystem::path(data_directory);
  // Characters only: numbers are read and written the same in every locale.
  // zeld analyze and zeld spice write ASCII alone but for the plot, and the
  // exports but for the schematic in cells: they need no locale without it.
  const bool ascii_command = analysis->chosen() || exports->chosen();
  if (!ascii_command || analysis->writes_characters() || exports->writes_characters()) {
    std::setlocale(LC_CTYPE, "");
  }
  if (*design && batch) {
    for (const CLI::Option* option : design->get_options()) {
      if (option->count() > 0 && option->get_name() != "--batch") {
        err << "zeld: design: --batch reads its requests from standard input, not from "
            << option->get_name() << '\n';
        return 2;
      }
    }
    if (setup.input == nullptr) {
      err << "zeld: design: --batch has no input to read\n";
      return 2;
    }
    return run_design_batch(*setup.input, out, err, directory);
  }
  if (*design) {
    // Binary bytes would only garble a terminal and the user's screen.
    if (png == "-" && setup.output_is_terminal) {
      err << "zeld: refusing to write a PNG to a terminal; redirect standard output\n";
      return 2;
    }
    request.data_directory = directory;
    if (!png.empty()) request.png = png;
    return run_design_command(request, out, err);
  }
  if (analysis->chosen()) return with_output_checked(analysis->run(directory, out, err), out, err);
  if (exports->chosen()) return with_output_checked(exports->run(directory, out, err), out, err);
  const InteractiveOptions options{panel_wanted(no_panel, std::getenv("ZELD_PANEL")), !no_summary};
  return with_output_checked(run_interactive(window, directory, options, out, err), out, err);
}

}  // namespace

int run_command_line(int argc, char** argv, const CommandLineSetup& setup, std::ostream& out,
                     std::ostream& err) {
  ErrorLines lines(err);
  std::ostream one_line_errors(&lines);
  const int status = run_with_one_line_errors(argc, argv, setup, out, one_line_errors);
  one_line_errors.flush();
  return status;
}

}  // namespace zeld
