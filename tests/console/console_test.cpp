#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_frontend.h"

namespace zeld {
namespace {

using testing::ScriptedFrontend;

// The glyphs of one text-screen row as a string.
std::string row_text(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    text.push_back(static_cast<char>(console.text_cell(row, column).glyph));
  }
  return text;
}

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedFrontend keys;
  Console console{keys};
};

TEST_F(ConsoleTest, LineEndOnTheLastRowScrollsOnlyTheWindow) {
  console.set_colors(15, 1);
  console.clear_screen();
  for (int row = 1; row <= 24; ++row) {
    console.move_cursor(row, 1);
    console.print_text("row " + std::to_string(row));
  }
  console.set_colors(14, 9);
  console.move_cursor(25, 1);
  console.print_line(std::string(80, 'x'));
  EXPECT_EQ(row_text(console, 1).substr(0, 5), "row 2");
  EXPECT_EQ(row_text(console, 23).substr(0, 6), "row 24");
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  EXPECT_EQ(row_text(console, 25), std::string(80, 'x'));
  // The new bottom row of the window is blank in the colours set at the scroll.
  EXPECT_EQ(console.text_cell(24, 1).foreground, 14);
  EXPECT_EQ(console.text_cell(24, 1).shown_background(), 1);
  EXPECT_EQ(console.cursor_row(), 24);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(ConsoleTest, HighBackgroundsShowEightLower) {
  console.set_colors(14, 9);
  console.move_cursor(3, 3);
  console.print_text("A");
  const TextCell& cell = console.text_cell(3, 3);
  EXPECT_EQ(cell.glyph, 'A');
  EXPECT_EQ(cell.foreground, 14);
  EXPECT_EQ(cell.shown_background(), 1);
}

TEST_F(ConsoleTest, PrintFillingColumnEightyWaitsPastTheEnd) {
  console.move_cursor(5, 71);
  console.print_text("0123456789");
  EXPECT_EQ(console.cursor_row(), 5);
  EXPECT_EQ(console.cursor_column(), 81);
  // A line end there moves down by one row only.
  console.line_end();
  EXPECT_EQ(console.cursor_row(), 6);
  EXPECT_EQ(console.cursor_column(), 1);
  // A character past the end goes to the next line first.
  console.move_cursor(7, 80);
  console.print_text("a");
  console.print_text("b");
  EXPECT_EQ(console.text_cell(7, 80).glyph, 'a');
  EXPECT_EQ(console.text_cell(8, 1).glyph, 'b');
  EXPECT_EQ(console.cursor_column(), 2);
}

TEST_F(ConsoleTest, AnItemThatDoesNotFitStartsOnTheNextLine) {
  console.move_cursor(2, 75);
  console.print_text("too long!!");  // 10 characters, 6 columns left
  EXPECT_EQ(console.text_cell(2, 75).glyph, ' ');
  EXPECT_EQ(row_text(console, 3).substr(0, 10), "too long!!");
  // In column 1 nothing moves, and the text wraps.
  console.move_cursor(10, 1);
  console.print_text(std::string(85, 'y'));
  EXPECT_EQ(row_text(console, 10), std::string(80, 'y'));
  EXPECT_EQ(row_text(console, 11).substr(0, 6), "yyyyy ");
}

TEST_F(ConsoleTest, ClearFillsWithTheCurrentColoursAndHomesTheCursor) {
  console.set_colors(1, 3);
  console.move_cursor(9, 9);
  console.clear_screen();
  for (int row : {1, 13, 25}) {
    EXPECT_EQ(console.text_cell(row, 40), (TextCell{' ', 1, 3}));
  }
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
}

struct AnswerCase {
  const char* typed;
  const char* answer;
};

TEST_F(ConsoleTest, AnswersFollowTheQuoteAndCommaRules) {
  const AnswerCase cases[] = {
      {"  m  \n", "m"},
      {"\"a, b \"\n", "a, b "},
      {"\"open quote\n", "open quote"},
      {"\t 12.5kHz\n", "12.5kHz"},
      {"\n", ""},
      {"\"x\"   \n", "x"},
      {"ab\"c\n", "ab\"c"},
      {"abc\b\bz\n", "az"},
      {"\b\bq\n", "q"},
  };
  for (const auto& c : cases) {
    keys.type(c.typed);
    console.move_cursor(5, 10);
    EXPECT_EQ(console.read_answer(""), c.answer) << c.typed;
  }
}

TEST_F(ConsoleTest, ASecondFieldIsRefusedAndAskedAgain) {
  console.set_colors(15, 1);
  console.move_cursor(10, 5);
  keys.type("1,5\n7\n");
  EXPECT_EQ(console.read_answer("Q? "), "7");
  EXPECT_EQ(row_text(console, 10).substr(4, 6), "Q? 1,5");
  EXPECT_EQ(row_text(console, 12).substr(0, 15), "Redo from start");
  EXPECT_EQ(row_text(console, 13).substr(0, 4), "Q? 7");
  EXPECT_EQ(console.cursor_row(), 14);
  keys.type("\"a\" b\n\"a\"\n");
  EXPECT_EQ(console.read_answer(""), "a");
  keys.type("1,\n2\n");
  EXPECT_EQ(console.read_answer(""), "2");
}

TEST_F(ConsoleTest, EchoUsesTheColoursAndWrapRulesAndBackspaceErases) {
  console.set_colors(15, 1);
  console.move_cursor(17, 78);
  bool checked = false;
  keys.on_wait = [&](const Console& screen) {
    if (keys.waits == 5) {  // after "abcd": d wrapped onto row 18
      EXPECT_EQ(screen.text_cell(17, 80).glyph, 'c');
      EXPECT_EQ(screen.text_cell(18, 1).glyph, 'd');
      EXPECT_EQ(screen.text_cell(18, 1).foreground, 15);
      EXPECT_TRUE(screen.reading());
      checked = true;
    }
  };
  keys.type("abcd\b\bX\n");
  EXPECT_EQ(console.read_answer(""), "abX");
  EXPECT_TRUE(checked);
  EXPECT_FALSE(console.reading());
  EXPECT_EQ(console.text_cell(17, 80).glyph, 'X');
  EXPECT_EQ(console.text_cell(18, 1).glyph, ' ');
  EXPECT_EQ(console.cursor_row(), 18);  // the line end after the answer
}

// The last row does not scroll: an answer that wraps there goes on at the start
// of the window's last row while its first part stays on the last row, and
// Backspace erases back into it.
TEST(ConsoleEcho, BackspaceAfterAWrapOnTheLastRowErasesTheEchoedCells) {
  for (const bool graphics : {false, true}) {
    SCOPED_TRACE(graphics ? "graphics grid" : "text screen");
    ScriptedFrontend keys;
    Console console{keys};
    if (graphics) console.enter_graphics_mode();
    const int last = console.rows();
    const auto glyph = [&](int row, int column) -> int {
      if (!graphics) return console.text_cell(row, column).glyph;
      const auto cell = console.canvas().printed_cell(row, column);
      return cell ? cell->glyph : ' ';
    };
    // A mark at the end of the window's last row, next to the cell the wrap
    // goes on from; Backspace must leave it alone.
    console.move_cursor(last - 1, 80);
    console.print_text("#");
    console.move_cursor(last, 78);
    keys.type("abcd\b\bX\n");
    EXPECT_EQ(console.read_answer(""), "abX");
    // The wrap and the line end after the answer each scrolled the window once.
    EXPECT_EQ(glyph(last, 78), 'a');
    EXPECT_EQ(glyph(last, 80), 'X');
    EXPECT_EQ(glyph(last - 2, 1), ' ');  // "d", echoed after the wrap, is erased
    EXPECT_EQ(glyph(last - 3, 80), '#');
  }
}

TEST_F(ConsoleTest, AnAnswerHoldsAtMost255Characters) {
  console.move_cursor(1, 1);
  keys.type(std::string(300, '7') + "\n");
  EXPECT_EQ(console.read_answer(""), std::string(kLongestAnswer, '7'));
}

TEST_F(ConsoleTest, TheGraphicsGridHasThirtyRowsAndScrollsAboveTheLast) {
  console.enter_graphics_mode();
  EXPECT_EQ(console.rows(), kGraphicsRows);
  EXPECT_EQ(console.canvas().foreground(), 15);
  console.move_cursor(30, 20);
  console.print_line("prompt");
  EXPECT_EQ(console.cursor_row(), 29);
  console.move_cursor(28, 1);
  console.line_end();
  EXPECT_EQ(console.cursor_row(), 29);
  console.enter_text_mode();
  EXPECT_EQ(console.rows(), kTextRows);
  EXPECT_THROW(console.move_cursor(26, 1), std::out_of_range);
}

}  // namespace
}  // namespace zeld
