// The intro screen, the main menu and the invalid-selection screen as the
// user sees them while they wait.
#include "app/screens.h"

#include <gtest/gtest.h>

#include <optional>

#include "screen_check.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

using testing::cells_text;
using testing::expect_band;
using testing::expect_cells;
using testing::ScriptedFrontend;

// Runs `screen` with the keys typed and returns a copy of the console as it
// stood at the first key wait.
template <typename Screen>
void first_wait(ScriptedFrontend& keys, Screen&& screen, std::optional<Console>& snapshot) {
  keys.on_wait = [&](const Console& shown) {
    if (!snapshot) snapshot.emplace(shown);
  };
  screen();
}

const std::string kDouble41 = repeat_glyph(41, 205);

TEST(IntroScreen, WaitsWithTheLayoutAfterTheScroll) {
  ScriptedFrontend keys;
  Console console(keys);
  std::optional<Console> shown;
  keys.type("anything\n");
  first_wait(
      keys, [&] { show_intro_screen(console); }, shown);
  ASSERT_TRUE(shown);
  const Console& s = *shown;

  expect_cells(s, 1, 1,
               "                                       ZELD                                     ",
               15, 1);
  for (int row : {2, 3, 9, 20, 21, 22, 23}) expect_band(s, row, 1, 80, 3);
  // First frame, rows 4 to 7, yellow on blue.
  expect_cells(s, 4, 20, "\xC9" + kDouble41 + "\xBB", 14, 1);
  expect_cells(s, 5, 20, "\xBA", 14, 1);
  expect_cells(s, 5, 21, "      LOW-PASS ACTIVE OP-AMP FILTER      ", 15, 1);
  expect_cells(s, 5, 62, "\xBA", 14, 1);
  expect_band(s, 6, 21, 61, 1);
  expect_cells(s, 7, 20, "\xC8" + kDouble41 + "\xBC", 14, 1);
  // Its shadow: columns 63 and 64 of rows 5 to 7, row 8 from 22 to 64.
  for (int row = 5; row <= 7; ++row) expect_cells(s, row, 63, "  ", 0, 0);
  expect_band(s, 4, 63, 80, 3);
  expect_band(s, 8, 22, 64, 0);
  expect_band(s, 8, 1, 21, 3);
  // Second frame, rows 10 to 18, with the description on rows 11 to 17.
  expect_cells(s, 10, 20, "\xC9" + kDouble41 + "\xBB", 14, 1);
  expect_cells(s, 11, 21, "     This program computes the value of  ", 15, 1);
  expect_cells(s, 17, 21, " or third order design.                  ", 15, 1);
  for (int row = 11; row <= 17; ++row) {
    expect_cells(s, row, 20, "\xBA", 14, 1);
    expect_cells(s, row, 62, "\xBA", 14, 1);
    expect_cells(s, row, 63, "  ", 0, 0);
  }
  expect_cells(s, 18, 20, "\xC8" + kDouble41 + "\xBC", 14, 1);
  expect_cells(s, 18, 63, "  ", 0, 0);
  expect_band(s, 19, 22, 64, 0);
  expect_band(s, 19, 65, 80, 3);
  // The blue band and the prompt.
  expect_band(s, 24, 1, 80, 1);
  expect_cells(s, 25, 1,
               "                            Press <ENTER> to continue.                          ",
               15, 1);
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_column(), 55);
  EXPECT_TRUE(keys.script_done());
}

TEST(MainMenu, WaitsWithTheLayoutAndStoresTheAnswerAsTyped) {
  ScriptedFrontend keys;
  Console console(keys);
  // The menu replaces a graphics screen left by a report.
  console.enter_graphics_mode();
  PassState state;
  std::optional<Console> shown;
  keys.type("  1abc  \n");
  first_wait(
      keys, [&] { show_main_menu(console, state); }, shown);
  ASSERT_TRUE(shown);
  const Console& s = *shown;
  EXPECT_EQ(state.menu_selection, "1abc");
  EXPECT_EQ(s.mode(), ScreenMode::Text);

  expect_cells(s, 1, 1,
               "                      ZELD - LOW-PASS ACTIVE OP-AMP FILTER                      ",
               15, 1);
  for (int row : {2, 3, 4, 20, 23}) expect_band(s, row, 1, 80, 3);
  // Only the title bar was printed before the scroll; the rest stands where
  // it was drawn.
  const std::string double25 = repeat_glyph(25, 205);
  expect_cells(s, 5, 27, "\xC9" + double25 + "\xBB", 14, 1);
  expect_cells(s, 6, 27, "\xBA        MAIN MENU        \xBA", 14, 1);
  expect_cells(s, 7, 27, "\xC8" + double25 + "\xBC", 14, 1);
  const char* lines[] = {" (1) First order filter.   ", " (2) Second order filter.  ",
                         " (3) Third order filter.   ", " (4) Quit this program.    "};
  for (int i = 0; i < 4; ++i) {
    expect_band(s, 8 + 2 * i, 27, 53, 7);
    expect_cells(s, 9 + 2 * i, 27, lines[i], 0, 7);
  }
  expect_band(s, 16, 27, 53, 7);
  expect_cells(s, 17, 27, "     Selection is ", 0, 7);
  expect_cells(s, 17, 45, "   ", 15, 1);
  expect_cells(s, 17, 48, "      ", 0, 7);
  expect_band(s, 18, 27, 53, 7);
  for (int row = 6; row <= 18; ++row) expect_cells(s, row, 54, "  ", 0, 0);
  expect_band(s, 5, 54, 55, 3);
  expect_band(s, 19, 27, 27, 3);
  expect_band(s, 19, 28, 55, 0);
  expect_band(s, 19, 56, 80, 3);
  expect_band(s, 24, 1, 80, 1);
  expect_cells(s, 25, 1,
               "                 Make a selection from the MAIN MENU then <ENTER>.              ",
               15, 1);
  // The cursor waits in the middle of the field.
  EXPECT_EQ(s.cursor_row(), 17);
  EXPECT_EQ(s.cursor_column(), 46);
  EXPECT_EQ(console.foreground(), 15);
  EXPECT_EQ(console.background(), 1);
}

TEST(MainMenu, EchoesTheAnswerFromTheFieldInWhiteOnBlue) {
  ScriptedFrontend keys;
  Console console(keys);
  PassState state;
  std::optional<Console> at_enter;
  keys.on_wait = [&](const Console& shown) {
    if (keys.waits == 6) at_enter.emplace(shown);
  };
  keys.type("12345\n");
  show_main_menu(console, state);
  ASSERT_TRUE(at_enter);
  expect_cells(*at_enter, 17, 46, "12345", 15, 1);
}

TEST(InvalidSelection, BeepsBeforeItsTextAndWaitsAfterThePrompt) {
  ScriptedFrontend keys;
  Console console(keys);
  std::optional<Console> shown;
  int beeps_at_wait = -1;
  keys.on_wait = [&](const Console& screen) {
    if (!shown) {
      shown.emplace(screen);
      beeps_at_wait = keys.beeps;
    }
  };
  keys.type("whatever\n");
  show_invalid_selection(console);
  ASSERT_TRUE(shown);
  EXPECT_EQ(beeps_at_wait, 1);
  EXPECT_EQ(keys.beeps, 1);
  expect_cells(*shown, 12, 18, "You must select 1 to 4 from the MAIN MENU.", 15, 1);
  expect_cells(*shown, 14, 18, "Press <ENTER> to return to the MAIN MENU.", 15, 1);
  expect_band(*shown, 1, 1, 80, 1);
  expect_band(*shown, 25, 1, 80, 1);
  EXPECT_EQ(shown->cursor_row(), 14);
  EXPECT_EQ(shown->cursor_column(), 59);
}

}  // namespace
}  // namespace zeld
