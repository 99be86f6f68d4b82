// The help wrapped to the width it is read in: an option's description under
// its own first word, no line of any command's help wider than the width.
#include "app/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/app/shell_output.h"
#include "tests/terminal/tmux_session.h"

namespace zeld {
namespace {

std::size_t characters(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(HelpText, AnOptionsDescriptionCarriesOnUnderItsFirstWord) {
  EXPECT_EQ(wrapped_help("  --gain G      Passband gain in V/V, 1 to 100, spread\n", 40),
            "  --gain G      Passband gain in V/V, 1\n"
            "                to 100, spread\n");
  // Narrow: it carries on nearer the edge.
  EXPECT_EQ(wrapped_help("  --gain G      Passband gain in V/V\n", 28),
            "  --gain G      Passband\n"
            "        gain in V/V\n");
  EXPECT_EQ(wrapped_help("A sentence of the program that is longer than the width.\n", 20),
            "A sentence of the\nprogram that is\nlonger than the\nwidth.\n");
  // A word wider than the line stays whole; a short line stays as it is.
  EXPECT_EQ(wrapped_help("  x  --a-very-long-word\n", 12), "  x  --a-very-long-word\n");
  EXPECT_EQ(wrapped_help("short\n", 12), "short\n");
}

TEST(HelpText, NoLineOfAnyCommandsHelpIsWiderThanItsWidth) {
  for (const int width : {80, 60}) {
    for (const char* command : {"", "design", "analyze", "spice", "schematic", "bom", "kicad"}) {
      const std::string help = testing::output_of("COLUMNS=" + std::to_string(width) + " " +
                                                  (ZELD_RUN_PREFIX + testing::zeld_binary().string()) + " " +
                                                  command + " --help");
      EXPECT_NE(help.find("Options:"), std::string::npos) << command;
      std::istringstream lines(help);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(characters(line), static_cast<std::size_t>(width)) << command << ": " << line;
      }
    }
  }
}

// The program's own sentences (the title, the Design line, the warnings and
// the miss) wrapped to $COLUMNS; into a pipe without it, a line each.
TEST(HelpText, TheProgramsSentencesFitTheWidthAndAPipeGetsThemWhole) {
  const std::string zeld = (ZELD_RUN_PREFIX + testing::zeld_binary().string());
  for (const char* command : {"design --order 6 --cutoff 1000 --gain 4",
                              "analyze --order 2 --cutoff 200000 --topology mfb --gain 5 --fit nearest --alignment butterworth "
                              "--tolerance 1 --gbw 1e6 --a0 2e5",
                              "analyze --order 1 --cutoff 1e8 --tolerance 10"}) {
    const std::string wrapped = testing::output_of("COLUMNS=60 " + zeld + " " + command);
    const std::string whole = testing::output_of("env -u COLUMNS " + zeld + " " + command);
    std::istringstream lines(wrapped);
    int warnings = 0;
    for (std::string line; std::getline(lines, line);) {
      // The tables of figures and parts keep their columns.
      if (line.find("  ") != std::string::npos && !line.starts_with("  Design") &&
          !line.starts_with("         ") && !line.starts_with("        ")) {
        continue;
      }
      warnings += line.starts_with("Warning: ");
      EXPECT_LE(characters(line), 60u) << command << ": " << line;
    }
    const bool warned = std::string(command).starts_with("analyze");
    EXPECT_EQ(warnings > 0, warned) << command;
    // Joined again, the same words as the whole lines.
    std::string joined;
    std::istringstream pieces(wrapped);
    for (std::string line; std::getline(pieces, line);) {
      const bool carries_on = line.starts_with("         ") || line.starts_with("        ") ||
                              line.starts_with("            ");
      if (carries_on && !joined.empty() && line.find_first_not_of(' ') >= 8) {
        joined.back() = ' ';
        joined += line.substr(line.find_first_not_of(' '));
      } else {
        joined += line;
      }
      joined += '\n';
    }
    EXPECT_EQ(whole.find("Warning: ") != std::string::npos, warned) << command;
    std::istringstream whole_lines(whole);
    for (std::string line; std::getline(whole_lines, line);) {
      if (line.starts_with("Warning: ")) {
        EXPECT_NE(joined.find(line + "\n"), std::string::npos) << command << ": " << line;
      }
    }
  }
}

}  // namespace
}  // namespace zeld
