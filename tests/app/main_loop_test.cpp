// The main loop: dispatch by the menu number, the way back after "M", and the
// end on choice 4.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_check.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

using testing::cells_text;
using testing::ScriptedFrontend;

std::filesystem::path built_data_directory() {
  return std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
}

// Records which screen every key wait belonged to.
struct LoopRun {
  ScriptedFrontend keys;
  Console console{keys};
  PassState state;
  std::vector<std::string> screens;

  LoopRun() {
    keys.on_wait = [this](const Console& screen) {
      const std::string name = screen_name(screen);
      if (screens.empty() || screens.back() != name) screens.push_back(name);
    };
  }
  static std::string screen_name(const Console& screen) {
    if (screen.mode() == ScreenMode::Graphics) return "result";
    if (cells_text(screen, 6, 28, 52) == "        MAIN MENU        ") return "menu";
    if (cells_text(screen, 12, 18, 59) == "You must select 1 to 4 from the MAIN MENU.") {
      return "invalid";
    }
    if (cells_text(screen, 10, 18, 51) == " Resistor tolerance (1, 5, or 10)=") return "tolerance";
    if (cells_text(screen, 7, 18, 50) == " The cutoff frequency (in hertz)=") return "cutoff";
    return "other";
  }
  void play(const std::string& typed) {
    keys.type(typed);
    run_main_loop(console, state, built_data_directory());
    EXPECT_TRUE(keys.script_done());
  }
};

TEST(MainLoop, SelectsTheOrderByTheNumberOfTheAnswer) {
  for (const char* answer : {"1", "01", "1.0", "  1", "1abc"}) {
    LoopRun run;
    run.play(std::string(answer) + "\nm\n4\n");
    const std::vector<std::string> expected = {"menu", "cutoff", "menu"};
    EXPECT_EQ(run.screens, expected) << answer;
  }
}

TEST(MainLoop, OtherNumbersShowTheInvalidSelectionScreen) {
  for (const char* answer : {"", "0", "5", "1.5", "-1", "M"}) {
    LoopRun run;
    run.play(std::string(answer) + "\n\n4\n");
    const std::vector<std::string> expected = {"menu", "invalid", "menu"};
    EXPECT_EQ(run.screens, expected) << answer;
    EXPECT_EQ(run.keys.beeps, 1);
  }
}

TEST(MainLoop, ChoiceFourClearsTheScreenInTheMenuColours) {
  for (const char* answer : {"4", "4.0", "4xyz"}) {
    LoopRun run;
    run.play(std::string(answer) + "\n");
    for (int row : {1, 13, 25}) {
      EXPECT_EQ(run.console.text_cell(row, 40), (TextCell{' ', 15, 1})) << answer;
    }
  }
}

TEST(MainLoop, MenuAfterMStartsTheNextPassCleared) {
  LoopRun run;
  run.play("2\n1000\nm\n4\n");
  EXPECT_FALSE(run.state.menu_return_requested);
  EXPECT_EQ(run.state.sheet.cutoff_hz, 0.0f);
  EXPECT_EQ(run.state.menu_selection, "4");
}

TEST(MainLoop, EveryOrderRunsAWholePassBackToTheMenu) {
  for (const char* order : {"1", "2", "3"}) {
    LoopRun run;
    run.play(std::string(order) + "\n1000\n5\n\n4\n");
    const std::vector<std::string> expected = {"menu", "cutoff", "tolerance", "result", "menu"};
    EXPECT_EQ(run.screens, expected) << order;
  }
}

}  // namespace
}  // namespace zeld
