#include "terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "scripted_frontend.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_frame.h"

namespace zeld {
namespace {

using testing::ScriptedFrontend;

TEST(TerminalColours, PicksTheRichestFormTheTerminalHas) {
  struct Case {
    const char* colorterm;
    int colours;
    bool rgb;
    ColourForm form;
  };
  const Case cases[] = {
      {"truecolor", 8, false, ColourForm::TrueColour},
      {"24bit", 256, false, ColourForm::TrueColour},
      {"", 256, true, ColourForm::TrueColour},
      {"", 1 << 24, false, ColourForm::TrueColour},
      {"", 256, false, ColourForm::Extended},
      {"", 88 * 3, false, ColourForm::Extended},
      {"", 16, false, ColourForm::Basic16},
      {"", 8, false, ColourForm::Basic8},
      {"", -1, false, ColourForm::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_colour_form(c.colorterm, c.colours, c.rgb), c.form)
        << c.colorterm << ' ' << c.colours << ' ' << c.rgb;
  }
}

TEST(TerminalColours, WritesYellowOnBlueInEachForm) {
  EXPECT_EQ(colour_sgr(14, 1, ColourForm::TrueColour), "\x1b[0;38;2;255;255;85;48;2;0;0;170m");
  EXPECT_EQ(colour_sgr(14, 1, ColourForm::Extended), "\x1b[0;38;5;227;48;5;19m");
  EXPECT_EQ(colour_sgr(14, 1, ColourForm::Basic16), "\x1b[0;93;44m");
  EXPECT_EQ(colour_sgr(14, 1, ColourForm::Basic8), "\x1b[0;1;33;44m");
  EXPECT_EQ(colour_sgr(6, 4, ColourForm::Basic16), "\x1b[0;33;41m");  // brown on red
}

TEST(TerminalColours, AChangeWritesOnlyTheColourThatChanges) {
  struct Case {
    std::optional<int> from_foreground, from_background, foreground;
    int background;
    ColourForm form;
    const char* sgr;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 14, 1, ColourForm::TrueColour,
       "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},  // nothing known: from the default rendition
      {14, 1, 15, 1, ColourForm::TrueColour, "\x1b[38;2;255;255;255m"},
      {14, 1, 14, 0, ColourForm::TrueColour, "\x1b[48;2;0;0;0m"},
      {14, 1, std::nullopt, 0, ColourForm::TrueColour, "\x1b[48;2;0;0;0m"},  // a blank
      {14, 1, std::nullopt, 1, ColourForm::TrueColour, ""},
      {14, 1, 14, 1, ColourForm::Extended, ""},
      {7, 1, 12, 4, ColourForm::Extended, "\x1b[38;5;203;48;5;124m"},
      {7, 1, 12, 1, ColourForm::Basic16, "\x1b[91m"},
      {15, 1, 7, 1, ColourForm::Basic8, "\x1b[0;37;44m"},  // bold only a reset takes back
      {15, 1, 7, 4, ColourForm::None, ""},
      {std::nullopt, std::nullopt, 7, 4, ColourForm::None, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        colour_change(c.from_foreground, c.from_background, c.foreground, c.background, c.form),
        c.sgr)
        << c.from_foreground.value_or(-1) << '/' << c.from_background.value_or(-1) << " to "
        << c.foreground.value_or(-1) << '/' << c.background;
  }
}

TEST(TerminalColours, The256ColourFormKeepsToTheCubeAndTheGreyRamp) {
  for (std::uint32_t rgb : kVgaPalette) EXPECT_GE(nearest_extended_colour(rgb), 16) << rgb;
  EXPECT_EQ(nearest_extended_colour(0x555555), 240);  // grey ramp 88
  EXPECT_EQ(nearest_extended_colour(0xAAAAAA), 248);  // grey ramp 168
  EXPECT_EQ(nearest_extended_colour(0xAA5500), 130);  // brown: 175, 95, 0
  EXPECT_EQ(nearest_extended_colour(0xFFFFFF), 231);
}

class TerminalFrameTest : public ::testing::Test {
 protected:
  Frame frame(bool unicode = true, int columns = 80, int rows = 25) {
    FrameSettings settings;
    settings.unicode = unicode;
    settings.terminal_columns = columns;
    settings.terminal_rows = rows;
    return build_frame(console, settings);
  }
  // The frame shown while the console waits for the next key.
  Frame frame_at_wait(std::string_view prompt) {
    Frame seen;
    frontend.on_wait = [&](const Console&) { seen = frame(); };
    frontend.type("\n");
    console.read_answer(prompt);
    return seen;
  }

  ScriptedFrontend frontend;
  Console console{frontend};
};

TEST_F(TerminalFrameTest, ShowsGlyphsAsUnicodeInTheShownColours) {
  console.set_colors(14, 9);
  console.move_cursor(5, 20);
  console.print_text(repeat_glyph(1, 201) + repeat_glyph(1, 205) + repeat_glyph(1, 234));
  const Frame shown = frame();
  ASSERT_EQ(shown.kind, FrameKind::Cells);
  EXPECT_EQ(shown.at(5, 20), (ScreenCell{U'╔', 14, 1}));  // background 9 shows as 1
  EXPECT_EQ(shown.at(5, 21).symbol, U'═');
  EXPECT_EQ(shown.at(5, 22).symbol, U'Ω');
}

TEST_F(TerminalFrameTest, WithoutUnicodeGlyphsBecomeTheirNearestAscii) {
  console.print_text(repeat_glyph(1, 205) + repeat_glyph(1, 186) + repeat_glyph(1, 201) +
                     repeat_glyph(1, 234) + "K");
  const Frame shown = frame(false);
  std::u32string row;
  for (int column = 1; column <= 5; ++column) row += shown.at(1, column).symbol;
  EXPECT_EQ(row, U"=|+RK");
}

TEST_F(TerminalFrameTest, TheCursorShowsOnlyWhileAnAnswerIsRead) {
  console.move_cursor(17, 46);
  EXPECT_FALSE(frame().cursor_visible);
  const Frame waiting = frame_at_wait("");
  EXPECT_TRUE(waiting.cursor_visible);
  EXPECT_EQ(waiting.cursor_row, 17);
  EXPECT_EQ(waiting.cursor_column, 46);
}

TEST_F(TerminalFrameTest, ACursorPastColumn80ShowsInColumn80) {
  console.move_cursor(3, 1);
  const Frame waiting = frame_at_wait(std::string(80, 'x'));
  ASSERT_EQ(console.cursor_row(), 4);  // the answer's line end moved it on since
  EXPECT_EQ(waiting.cursor_row, 3);
  EXPECT_EQ(waiting.cursor_column, 80);
}

TEST_F(TerminalFrameTest, ATooSmallTerminalGetsTheEnlargeRequest) {
  const Frame small = frame(true, 79, 40);
  EXPECT_EQ(small.kind, FrameKind::EnlargeRequest);
  EXPECT_EQ(small.notice, "Please enlarge the terminal to at least 80x25 (it is 79x40).");
  EXPECT_EQ(frame(true, 80, 25).kind, FrameKind::Cells);
  console.enter_graphics_mode();
  EXPECT_NE(frame(true, 80, 25).notice.find("80x30"), std::string::npos);
  // The result screen waits for ENTER, and the request says so.
  EXPECT_EQ(frame(true, 80, 25).notice,
            "Please enlarge the terminal to at least 80x30 (it is 80x25). ENTER: main menu.");
  EXPECT_EQ(frame(true, 20, 5).notice, "Please enlarge the t");  // cut to the width
  EXPECT_EQ(frame(true, 80, 30).kind, FrameKind::Cells);
}

// The bytes of `out` with our own CSI sequences (ESC [ ... final) taken out.
std::string without_control_sequences(const std::string& out) {
  std::string rest;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    rest += out[i];
  }
  return rest;
}

TEST_F(TerminalFrameTest, NoCellContentEverReachesTheTerminalAsAControl) {
  for (int code = 0; code < 256; ++code) {
    console.move_cursor(1 + code / 80, 1 + code % 80);
    console.print_text(repeat_glyph(1, static_cast<std::uint8_t>(code)));
  }
  for (bool unicode : {true, false}) {
    ScreenWriter writer(ColourForm::TrueColour, {"", "", ""});
    const std::string text = without_control_sequences(writer.update(frame(unicode)));
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << int(byte) << " at " << i;
      const bool c1 =
          byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
      EXPECT_FALSE(c1) << "a C1 control at " << i;
    }
  }
  EXPECT_EQ(printable_utf8(U'\x1b'), "?");
  EXPECT_EQ(printable_utf8(U'\x9b'), "?");
  EXPECT_EQ(printable_utf8(U'═'), "\xe2\x95\x90");
}

TEST_F(TerminalFrameTest, AKeystrokeWritesOnlyWhatChanged) {
  ScreenWriter writer(ColourForm::TrueColour, {"<hide>", "<show>", ""});
  console.set_colors(15, 1);
  console.clear_screen();
  console.move_cursor(17, 46);
  frontend.type("7\n");

  std::vector<std::string> writes;
  frontend.on_wait = [&](const Console&) { writes.push_back(writer.update(frame())); };
  console.read_answer("");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_NE(writes[0].find("\x1b[2J"), std::string::npos);  // the first frame clears
  EXPECT_NE(writes[0].find("<show>"), std::string::npos);
  // Then the echoed 7: one cell at the cursor, which leaves the cursor where
  // it is to stand; the blue blanks before it set no foreground, so the
  // 7 sets that alone.
  EXPECT_EQ(writes[1], "\x1b[38;2;255;255;255m7");
  EXPECT_EQ(writer.update(frame()), "<hide>");  // the answer is read: the cursor goes
}

TEST_F(TerminalFrameTest, AfterAResizeEverythingIsRedrawn) {
  ScreenWriter writer(ColourForm::Extended, {"", "", ""});
  console.move_cursor(3, 10);
  console.print_text("HELLO");
  writer.update(frame());
  EXPECT_EQ(writer.update(frame()), "");
  writer.invalidate();
  const std::string redrawn = writer.update(frame());
  EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(without_control_sequences(redrawn).find("HELLO"), std::string::npos);
  // Too small, then large enough again: the request, then the whole screen.
  const std::string request = writer.update(frame(true, 60, 20));
  EXPECT_NE(request.find("Please enlarge the terminal to at least 80x25 (it is 60x20)."),
            std::string::npos);
  EXPECT_NE(without_control_sequences(writer.update(frame())).find("HELLO"), std::string::npos);
}

}  // namespace
}  // namespace zeld
