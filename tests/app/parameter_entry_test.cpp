// The design parameter screen: its layout, the cutoff checks and "M".
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/screens.h"
#include "screen_check.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

using testing::expect_band;
using testing::expect_cells;
using testing::ScriptedFrontend;

struct Entry {
  ScriptedFrontend keys;
  Console console{keys};
  PassState state;
  std::vector<Console> waits;  // the screen at the first key of every answer

  explicit Entry(const char* selection = "2") {
    state.menu_selection = selection;
    keys.on_wait = [this](const Console& screen) {
      if (screen.cursor_column() == answer_column(screen)) waits.push_back(screen);
    };
  }
  // The cursor column where an answer starts at each prompt.
  static int answer_column(const Console& screen) {
    if (screen.cursor_row() == 7) return 53;
    if (screen.cursor_row() == 10) return 54;
    if (screen.cursor_row() == 8) return 63;
    return -1;
  }
  void run(const char* typed) {
    keys.type(typed);
    enter_design_parameters(console, state);
    EXPECT_TRUE(keys.script_done());
  }
};

TEST(ParameterEntry, ShowsTheOrderTitleAndBothPrompts) {
  Entry entry("2");
  entry.run("1000\n5\n");
  ASSERT_EQ(entry.waits.size(), 2u);
  const Console& cutoff = entry.waits[0];
  expect_cells(cutoff, 1, 1,
               "                      ZELD - LOW-PASS ACTIVE OP-AMP FILTER                      ",
               15, 1);
  expect_band(cutoff, 2, 1, 80, 3);
  expect_cells(cutoff, 5, 18, "               SECOND ORDER LPF               ", 15, 1);
  expect_band(cutoff, 6, 18, 63, 7);
  expect_cells(cutoff, 7, 18, " The cutoff frequency (in hertz)= ", 0, 7);
  expect_cells(cutoff, 7, 52, "           ", 15, 1);
  expect_cells(cutoff, 7, 63, " ", 0, 7);
  expect_cells(cutoff, 8, 18, " Unity gain begin's decreasing after 1MHz.    ", 0, 7);
  expect_band(cutoff, 9, 18, 63, 7);
  expect_band(cutoff, 10, 18, 63, 3);
  expect_band(cutoff, 24, 1, 80, 1);
  expect_cells(cutoff, 25, 1,
               "       Provide the required parameters then <ENTER>;     <M> for MAIN MENU      ",
               15, 1);

  const Console& tolerance = entry.waits[1];
  expect_cells(tolerance, 7, 53, "1000", 15, 1);
  expect_cells(tolerance, 10, 18, " Resistor tolerance (1, 5, or 10)= ", 0, 7);
  expect_cells(tolerance, 10, 53, "    ", 15, 1);
  expect_cells(tolerance, 10, 57, "       ", 0, 7);
  expect_cells(tolerance, 11, 18, " On <ENTER> computer defualts to 1%.          ", 0, 7);
  expect_band(tolerance, 12, 18, 63, 7);

  EXPECT_EQ(entry.state.sheet.cutoff_hz, 1000.0f);
  EXPECT_EQ(entry.state.sheet.tolerance_pct, 5.0f);
  EXPECT_FALSE(entry.state.menu_return_requested);
  EXPECT_EQ(entry.console.foreground(), 15);
  EXPECT_EQ(entry.console.background(), 1);
}

TEST(ParameterEntry, TitlesFollowTheMenuNumber) {
  const std::pair<const char*, const char*> titles[] = {
      {"1", "               FIRST ORDER LPF                "},
      {"3.0", "               THIRD ORDER LPF                "},
  };
  for (const auto& [selection, title] : titles) {
    Entry entry(selection);
    entry.run("1\n\n");
    expect_cells(entry.waits.at(0), 5, 18, title, 15, 1);
  }
  Entry none("7");
  none.run("1\n\n");
  expect_band(none.waits.at(0), 5, 18, 63, 3);
}

struct Refusal {
  const char* typed;
  const char* message;
};

TEST(ParameterEntry, RefusesBadCutoffsWithABeepAndAsksAgain) {
  const Refusal refusals[] = {
      {"", " Cutoff frequency must be greater then 0.    "},
      {"abc", " Cutoff frequency must be greater then 0.    "},
      {"-5", " Cutoff frequency must be a positive value.  "},
      {"108000005", " Frequency beyond practical range.           "},
      {"1e39", " Frequency beyond practical range.           "},
  };
  for (const auto& refusal : refusals) {
    Entry entry;
    entry.run((std::string(refusal.typed) + "\nignored\n0.5\n\n").c_str());
    ASSERT_EQ(entry.waits.size(), 4u) << refusal.typed;
    const Console& retry = entry.waits[1];
    expect_cells(retry, 7, 18, refusal.message, 0, 7);
    expect_cells(retry, 8, 18, " Press <ENTER> to try again.                 ", 0, 7);
    EXPECT_EQ(entry.keys.beeps, 1) << refusal.typed;
    // After ENTER the panel and the field are drawn afresh.
    expect_cells(entry.waits[2], 7, 18, " The cutoff frequency (in hertz)= ", 0, 7);
    expect_cells(entry.waits[2], 7, 52, "           ", 15, 1);
    EXPECT_EQ(entry.state.sheet.cutoff_hz, 0.5f);
    EXPECT_EQ(entry.state.sheet.tolerance_pct, 0.0f);
  }
}

TEST(ParameterEntry, AcceptsTheEdgesOfTheRange) {
  const std::pair<const char*, float> accepted[] = {
      {"108000004", 1.08e8f}, {"0.5", 0.5f}, {"1e3", 1000.0f}, {"1 000", 1000.0f}};
  for (const auto& [typed, value] : accepted) {
    Entry entry;
    entry.run((std::string(typed) + "\n7\n").c_str());
    EXPECT_EQ(entry.state.sheet.cutoff_hz, value) << typed;
    EXPECT_EQ(entry.state.sheet.tolerance_pct, 7.0f);
    EXPECT_EQ(entry.keys.beeps, 0);
  }
}

TEST(ParameterEntry, MAtEitherPromptAsksForTheMenu) {
  for (const char* m : {"m", "M", "Menu", "   m"}) {
    Entry at_cutoff;
    at_cutoff.run((std::string(m) + "\n").c_str());
    EXPECT_TRUE(at_cutoff.state.menu_return_requested) << m;
    EXPECT_EQ(at_cutoff.waits.size(), 1u);

    Entry at_tolerance;
    at_tolerance.run((std::string("250\n") + m + "\n").c_str());
    EXPECT_TRUE(at_tolerance.state.menu_return_requested) << m;
    EXPECT_EQ(at_tolerance.state.sheet.cutoff_hz, 250.0f);
  }
}

}  // namespace
}  // namespace zeld
