// What a terminal shows after each update of the writer, through every
// screen of a design pass: the PC screen cell for cell in its colours and
// everything around it black, in terminals of several sizes and places.
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "graphics/palette.h"
#include "screen_emulator.h"
#include "scripted_frontend.h"
#include "terminal/terminal_frame.h"
#include "terminal/terminal_writer.h"

namespace zeld {
namespace {

using testing::EmulatedCell;
using testing::ScreenEmulator;
using testing::ScriptedFrontend;

std::filesystem::path built_data_directory() {
  return std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
}

struct Terminal {
  int columns;
  int rows;
  bool centred;
  bool erase_paints;
};

// The first difference between what the emulated terminal shows and what the
// frame asks for, or an empty text.
std::string first_difference(const ScreenEmulator& shown, const Frame& frame) {
  for (int row = 1; row <= frame.terminal_rows; ++row) {
    for (int column = 1; column <= frame.terminal_columns; ++column) {
      const int screen_row = row - frame.origin_row + 1;
      const int screen_column = column - frame.origin_column + 1;
      const bool on_screen = screen_row >= 1 && screen_row <= frame.rows && screen_column >= 1 &&
                             screen_column <= frame.columns;
      const ScreenCell want =
          on_screen ? frame.at(screen_row, screen_column) : ScreenCell{U' ', 7, 0};
      const EmulatedCell& got = shown.at(row, column);
      const bool alike = got.symbol == want.symbol &&
                         got.background == kVgaPalette[want.background] &&
                         (want.symbol == U' ' || got.foreground == kVgaPalette[want.foreground]);
      if (!alike) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": U+" +
               std::to_string(static_cast<unsigned>(got.symbol)) + " on " +
               std::to_string(got.background) + ", wanted U+" +
               std::to_string(static_cast<unsigned>(want.symbol)) + " on " +
               std::to_string(kVgaPalette[want.background]);
      }
    }
  }
  return {};
}

TEST(TerminalSurround, EveryScreenShowsExactlyWithABlackBorderAround) {
  const Terminal terminals[] = {
      {80, 30, false, true},
      {100, 40, false, true},
      {101, 41, true, true},
      {90, 33, false, false},  // erasing paints the terminal's own background
  };
  for (const Terminal& terminal : terminals) {
    SCOPED_TRACE(std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows) +
                 (terminal.centred ? " centred" : "") + (terminal.erase_paints ? "" : " no bce"));
    ScriptedFrontend frontend;
    Console console(frontend);
    ScreenWriter writer(ColourForm::TrueColour, {"", "", "", terminal.erase_paints});
    ScreenEmulator shown(terminal.columns, terminal.rows, terminal.erase_paints);
    int waits = 0;
    frontend.on_wait = [&](const Console& screen) {
      FrameSettings settings;
      settings.terminal_columns = terminal.columns;
      settings.terminal_rows = terminal.rows;
      settings.centred = terminal.centred;
      const Frame frame = build_frame(screen, settings);
      // Halfway the terminal is resized and shown again as it was.
      if (++waits == 12) writer.invalidate();
      shown.feed(writer.update(frame));
      EXPECT_EQ(first_difference(shown, frame), "") << "at wait " << waits;
    };
    frontend.type("\n2\n1 000\n5\nxy\b\n3\n47\n10\n\n1\n2e3\n1\n\n4\n");
    PassState state;
    run_program(console, built_data_directory());
    EXPECT_TRUE(frontend.script_done());
  }
}

TEST(TerminalSurround, TheCentredAreaHoldsTheTextScreensAtItsTop) {
  EXPECT_EQ(area_origin(80, 30, true), (std::pair{1, 1}));
  EXPECT_EQ(area_origin(120, 50, false), (std::pair{1, 1}));
  EXPECT_EQ(area_origin(120, 50, true), (std::pair{11, 21}));
  EXPECT_EQ(area_origin(81, 31, true), (std::pair{1, 1}));
}

TEST(TerminalSurround, ThePanelRightOfTheScreenTakesWhatIsPaintedIntoIt) {
  ScriptedFrontend frontend;
  Console console(frontend);
  FrameSettings settings;
  settings.terminal_columns = 100;
  settings.terminal_rows = 30;
  settings.paint_panel = [](SidePanel& panel) { panel.put(2, 3, "plot", 14, 1); };
  const Frame frame = build_frame(console, settings);
  EXPECT_EQ(frame.panel.first_column, 81);
  EXPECT_EQ(frame.panel.columns, 20);
  ScreenWriter writer(ColourForm::TrueColour, {"", "", ""});
  ScreenEmulator shown(100, 30);
  shown.feed(writer.update(frame));
  EXPECT_EQ(shown.at(2, 83), (EmulatedCell{U'p', kVgaPalette[14], kVgaPalette[1]}));
  EXPECT_EQ(shown.at(2, 86).symbol, U't');
  EXPECT_EQ(shown.at(2, 87).background, kVgaPalette[0]);
}

TEST(TerminalSurround, AnUnshownPictureSaysWhyUnderTheScreenOrBesideIt) {
  ScriptedFrontend frontend;
  Console console(frontend);
  console.enter_graphics_mode();
  FrameSettings settings;
  settings.picture_remark = "No pixel picture: the terminal does not tell its cell size.";
  struct Case {
    int columns, rows, remark_row;
    bool in_panel;
  };
  for (const Case& c : {Case{80, 31, 31, false}, Case{120, 30, 0, true}, Case{80, 30, 0, false}}) {
    settings.terminal_columns = c.columns;
    settings.terminal_rows = c.rows;
    const Frame frame = build_frame(console, settings);
    EXPECT_EQ(frame.remark_row, c.remark_row) << c.columns << 'x' << c.rows;
    const bool in_panel = frame.panel.columns > 0 && frame.panel.at(1, 2).symbol == U'N';
    EXPECT_EQ(in_panel, c.in_panel) << c.columns << 'x' << c.rows;
  }
  // A narrow panel takes the remark broken between words.
  settings.terminal_columns = 100;
  const Frame narrow = build_frame(console, settings);
  std::string lines;
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= narrow.panel.columns; ++column) {
      lines += static_cast<char>(narrow.panel.at(row, column).symbol);
    }
    lines += '|';
  }
  EXPECT_EQ(lines,
            " No pixel picture:  | the terminal does  | not tell its cell  | size.              |");
}

TEST(TerminalSurround, TheHookPaintsBelowARemarkInThePanel) {
  ScriptedFrontend frontend;
  Console console(frontend);
  console.enter_graphics_mode();
  FrameSettings settings;
  settings.terminal_columns = 120;
  settings.terminal_rows = 30;
  settings.picture_remark = "No pixel picture: the terminal does not tell its cell size.";
  int painted_rows = 0;
  settings.paint_panel = [&](SidePanel& panel) {
    painted_rows = panel.rows;
    panel.put(1, 2, "Analysis", 14);
  };
  const Frame frame = build_frame(console, settings);
  // The remark takes rows 1 and 2 of the 40 columns, a blank row follows.
  EXPECT_EQ(frame.panel.at(1, 2).symbol, U'N');
  EXPECT_EQ(frame.panel.at(2, 2).symbol, U'n');  // "not tell its cell size."
  EXPECT_EQ(frame.panel.at(3, 2).symbol, U' ');
  EXPECT_EQ(frame.panel.at(4, 2), (ScreenCell{U'A', 14, 0}));
  EXPECT_EQ(painted_rows, 27);

  settings.picture_remark.clear();
  const Frame without = build_frame(console, settings);
  EXPECT_EQ(without.panel.at(1, 2), (ScreenCell{U'A', 14, 0}));
  EXPECT_EQ(painted_rows, 30);
}

}  // namespace
}  // namespace zeld
