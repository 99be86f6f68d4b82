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
                                                  testing::zeld_binary().string() + " " +
                                                  command + " --help");
      EXPECT_NE(help.find("Options:"), std::string::npos) << command;
      std::istringstream lines(help);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(characters(line), static_cast<std::size_t>(width)) << command << ": " << line;
      }
    }
  }
}

}  // namespace
}  // namespace zeld
