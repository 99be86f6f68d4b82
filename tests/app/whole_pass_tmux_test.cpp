// Whole passes of each order in a real terminal: menu, parameters, the result
// screen with its value report, and back to the menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "tmux_session.h"

namespace zeld::testing {
namespace {

constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kBlack = 0x000000;

struct ReportLine {
  int row;
  const char* text;  // from column 3, as the report prints it
};

struct Pass {
  const char* order;
  const char* banner;
  std::vector<ReportLine> lines;
  const char* prompt;
};

// Designs at 1 kHz with 5 % resistors.
const Pass kPasses[] = {
    {"1",
     "                 ZELD - FIRST ORDER LOW-PASS ACTIVE OP-AMP FILTER               ",
     {{19, "R1        1.8 KΩ"},
      {20, "R2        1.8 KΩ"},
      {21, "C1        .091 uf"},
      {22, "IC1       NE531N"},
      {23, "Cut Off   1 KHz"},
      {24, "Vcc/ee   +-5 to 22 Vdc"}},
     "Press <ENTER> to return to the MAIN MENU."},
    {"2",
     "                ZELD - SECOND ORDER LOW-PASS ACTIVE OP-AMP FILTER               ",
     {{19, "R1        910 Ω"},
      {20, "R2        910 Ω"},
      {21, "R3        1.8 KΩ"},
      {22, "C1        .13 uf"},
      {23, "C2        .27 uf"},
      {24, "IC1       NE531N"},
      {25, "Cut Off   1 KHz"},
      {26, "Vcc/ee   +-5 to 22 Vdc"}},
     "Press <ENTER> to return to MAIN MENU."},
    {"3",
     "                 ZELD - THIRD ORDER LOW-PASS ACTIVE OP-AMP FILTER               ",
     {{17, "R1        1.8 KΩ"},
      {18, "R2        1.8 KΩ"},
      {19, "R3        1.8 KΩ"},
      {20, "R4        1.8 KΩ"},
      {21, "R5        3.6 KΩ"},
      {22, "C1        .12 uf"},
      {23, "C2        .16 uf"},
      {24, "C3        .082 uf"},
      {25, "IC1,2     NE531N"},
      {26, "Cut Off   1 KHz"},
      {27, "Vcc/ee   +-5 to 22 Vdc"}},
     "Press <ENTER> to return to the MAIN MENU."},
};

// The length of a UTF-8 text in cells.
int cells(const std::string& text) {
  int count = 0;
  for (unsigned char ch : text) count += (ch & 0xC0) != 0x80;
  return count;
}

TEST(WholePassInATerminal, EveryOrderShowsItsReportAndReturnsToTheMenu) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  for (const Pass& pass : kPasses) {
    TmuxSession session(
        zeld_binary().string(), 100, 32,
        {{"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}, {"ZELD_PICTURES", "cells"}});
    ASSERT_TRUE(session.wait_for("Press <ENTER> to continue.")) << pass.order;
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for("Selection is"));
    session.send_keys({pass.order, "Enter"});
    ASSERT_TRUE(session.wait_for("The cutoff frequency (in hertz)="));
    session.send_keys({"1000", "Enter"});
    ASSERT_TRUE(session.wait_for("Resistor tolerance (1, 5, or 10)="));
    session.send_keys({"5", "Enter"});
    const auto result = session.wait_for(pass.prompt);
    ASSERT_TRUE(result) << "no result screen for order " << pass.order;

    EXPECT_EQ(result->text(1, 1, 80), pass.banner);
    EXPECT_EQ(result->at(1, 20).foreground, PaneColour::rgb(kYellow));
    EXPECT_EQ(result->at(1, 20).background, PaneColour::rgb(kBlack));
    for (const ReportLine& line : pass.lines) {
      const std::string text = line.text;
      const std::string label = text.substr(0, text.find(' '));
      EXPECT_EQ(result->text(line.row, 3, static_cast<int>(label.size())), label)
          << "order " << pass.order << " row " << line.row;
      const std::string value = text.substr(10);
      EXPECT_EQ(result->text(line.row, 13 - (value[0] == '+'), cells(value)), value)
          << "order " << pass.order << " row " << line.row;
      EXPECT_EQ(result->at(line.row, 3).foreground, PaneColour::rgb(kYellow));
      EXPECT_EQ(result->at(line.row, 3).background, PaneColour::rgb(kBlack));
    }
    EXPECT_EQ(result->text(30, 20, cells(pass.prompt)), pass.prompt);
    EXPECT_EQ(result->cursor_row, 30);
    EXPECT_EQ(result->cursor_column, 20 + cells(pass.prompt));

    session.send_keys({"Enter"});
    const auto menu = session.wait_for("Selection is");
    ASSERT_TRUE(menu) << "no menu after the report of order " << pass.order;
    EXPECT_FALSE(menu->contains("NE531N"));
    session.send_keys({"4", "Enter"});
    EXPECT_EQ(session.wait_for_exit(), 0);
  }
}

}  // namespace
}  // namespace zeld::testing
