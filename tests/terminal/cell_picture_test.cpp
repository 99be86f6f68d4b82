#include "terminal/cell_picture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "report/schematic.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

// A blue screen to draw white strokes on, as the schematics do.
class CellPictureTest : public ::testing::Test {
 protected:
  CellPictureTest() {
    canvas.flood_fill(0, 0, 1, 15);
    canvas.set_foreground(15);
  }

  const PictureCell& cell(int row, int column) {
    cells = picture_cells(canvas);
    return cells[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1)];
  }
  // The symbols of columns first..last of a row.
  std::u32string symbols(int row, int first, int last) {
    cells = picture_cells(canvas);
    std::u32string text;
    for (int column = first; column <= last; ++column) {
      text += cells[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1)].symbol;
    }
    return text;
  }
  static bool is_braille(char32_t symbol) { return symbol >= 0x2800 && symbol <= 0x28FF; }
  static std::vector<std::string> split_moves(const std::string& moves) {
    std::vector<std::string> result;
    std::istringstream stream(moves);
    for (std::string move; stream >> move;) result.push_back(move);
    return result;
  }

  GraphicsCanvas canvas;
  std::vector<PictureCell> cells;
};

TEST_F(CellPictureTest, AHorizontalWireIsAContinuousRunWhateverItsHeightInTheCells) {
  canvas.draw_line(12, 83, 60, 83);  // row 6, three pixels below the cell's top
  EXPECT_EQ(symbols(6, 1, 9), U" ╶─────╴ ");
  EXPECT_EQ(cell(6, 4), (PictureCell{U'─', '-', 15, 1}));
  EXPECT_EQ(symbols(5, 1, 9), U"         ");
}

TEST_F(CellPictureTest, AWireThatReachesACellEdgeJoinsTheNextCell) {
  // Ends on the last pixel of column 4 and on the first of column 9.
  canvas.draw_line(31, 100, 64, 100);
  EXPECT_EQ(symbols(7, 4, 10), U"╶────╴ ");
}

TEST_F(CellPictureTest, BoxCornersAndSidesTakeTheirLineCharacters) {
  canvas.draw_box(12, 83, 60, 150);
  EXPECT_EQ(symbols(6, 2, 8), U"┌─────┐");
  EXPECT_EQ(symbols(7, 2, 8), U"│     │");
  EXPECT_EQ(symbols(10, 2, 8), U"└─────┘");
}

TEST_F(CellPictureTest, JunctionsAndCrossingsJoinTheirArms) {
  canvas.draw_line(0, 100, 63, 100);   // row 7
  canvas.draw_line(20, 100, 20, 140);  // down from the wire: column 3
  canvas.draw_line(44, 90, 44, 140);   // across the wire: column 6
  EXPECT_EQ(symbols(7, 2, 7), U"─┬──┼─");
  EXPECT_EQ(symbols(8, 2, 7), U" │  │ ");
  EXPECT_EQ(symbols(6, 6, 6), U"╷");  // from row 6 on
}

TEST_F(CellPictureTest, TwoParallelPlatesTakeDoubleLines) {
  // A capacitor: wire, left plate, right plate, wire, in column 5.
  canvas.draw_line(0, 104, 34, 104);
  canvas.draw_line(34, 97, 34, 110);
  canvas.draw_line(38, 97, 38, 110);
  canvas.draw_line(38, 104, 70, 104);
  EXPECT_EQ(symbols(7, 2, 6), U"───╫─");
}

TEST_F(CellPictureTest, ASlopedLineOrARingIsShownInBraille) {
  canvas.draw_line(100, 100, 140, 130);
  for (int column = 14; column <= 17; ++column) {
    EXPECT_TRUE(is_braille(cell(7, column).symbol) || is_braille(cell(8, column).symbol)) << column;
  }
  canvas.draw_circle(300, 300, 3.0f);
  EXPECT_TRUE(is_braille(cell(19, 38).symbol));
  EXPECT_EQ(cell(19, 38).foreground, 15);
  EXPECT_EQ(cell(19, 38).background, 1);
}

TEST_F(CellPictureTest, AWireThroughARingStaysInLineWithItsNeighbours) {
  canvas.draw_line(0, 115, 100, 115);  // three pixels below the top of row 8
  canvas.draw_circle(52, 115, 2.0f);   // in column 7
  EXPECT_EQ(symbols(8, 5, 6), U"──");
  const char32_t ring = cell(8, 7).symbol;
  ASSERT_TRUE(is_braille(ring));
  // The wire's dots lie on a middle dot row (dots 2 and 5, bits 0x02 0x10),
  // not on the top row where its pixels are.
  const unsigned dots = static_cast<unsigned>(ring - 0x2800);
  EXPECT_EQ(dots & 0x12u, 0x12u) << std::hex << dots;
}

TEST_F(CellPictureTest, AZigzagShowsInTheRowOfItsWireWithoutStrayDotsAbove) {
  // A resistor as the schematics draw it, its peaks two pixels into row 7.
  canvas.plot(40, 115);
  for (const char* move : {"E5", "F10", "E10", "F10", "E10", "F10", "E5"}) canvas.move_pen(move);
  EXPECT_EQ(symbols(7, 5, 13), U"         ");
  for (int column = 6; column <= 12; ++column) {
    EXPECT_TRUE(is_braille(cell(8, column).symbol)) << column;
  }
}

// Dots of a braille cell in dot row 0..3: bits of both columns.
constexpr unsigned dot_row_bits(int row) {
  constexpr unsigned kRows[] = {0x09, 0x12, 0x24, 0xC0};
  return kRows[row];
}

TEST_F(CellPictureTest, AZigzagSitsAroundItsWireWithItsPeaksAboveAndTroughsBelow) {
  // The two resistor sizes of the schematics on a wire three pixels below
  // the top of row 8; the larger one's peaks reach two pixels into row 7.
  struct Zigzag {
    const char* moves;
    int peak_row;    // dot row of the peaks, taken in from row 7 for the larger one
    int trough_row;  // dot row of the troughs
  };
  for (const Zigzag& zigzag : {Zigzag{"R20 E3 F6 E6 F6 E6 F6 E3 R20", 1, 2},
                               Zigzag{"R20 E5 F10 E10 F10 E10 F10 E5 R20", 0, 3}}) {
    canvas.flood_fill(0, 0, 1, 1);
    canvas.plot(20, 115);
    for (const std::string& move : split_moves(zigzag.moves)) canvas.move_pen(move);
    unsigned all = 0;
    for (int column = 6; column <= 10; ++column) {
      const char32_t symbol = cell(8, column).symbol;
      ASSERT_TRUE(is_braille(symbol)) << zigzag.moves << " column " << column;
      const unsigned dots = static_cast<unsigned>(symbol - 0x2800);
      // Every cell shows a part above the wire and a part below it.
      EXPECT_NE(dots & (dot_row_bits(0) | dot_row_bits(1)), 0u) << zigzag.moves << column;
      EXPECT_NE(dots & (dot_row_bits(2) | dot_row_bits(3)), 0u) << zigzag.moves << column;
      all |= dots;
    }
    unsigned within = 0;
    for (int row = zigzag.peak_row; row <= zigzag.trough_row; ++row) within |= dot_row_bits(row);
    EXPECT_EQ(all & ~within, 0u) << zigzag.moves << std::hex << " dots " << all;
    EXPECT_NE(all & dot_row_bits(zigzag.peak_row), 0u) << zigzag.moves;
    EXPECT_NE(all & dot_row_bits(zigzag.trough_row), 0u) << zigzag.moves;
    EXPECT_EQ(symbols(7, 5, 11), U"       ") << zigzag.moves;
    EXPECT_EQ(symbols(8, 4, 5), U"──") << zigzag.moves;
  }
}

TEST_F(CellPictureTest, AWireThatOnlyTheRimOfARingTouchesStaysALine) {
  // A junction ring on a wire at the bottom of row 8, a wire down from it:
  // the ring's lowest pixels poke into row 9.
  canvas.draw_line(0, 126, 300, 126);
  canvas.draw_circle(200, 126, 2.0f);
  canvas.draw_line(200, 126, 200, 200);
  EXPECT_EQ(symbols(9, 25, 27), U" │ ");
  EXPECT_TRUE(is_braille(cell(8, 26).symbol));
}

TEST_F(CellPictureTest, APrintedCellShowsItsCharacterOnBlack) {
  canvas.draw_line(0, 120, 200, 120);
  canvas.print_glyph(8, 10, 'R', 14);
  EXPECT_EQ(cell(8, 10), (PictureCell{U'R', 'R', 14, 0}));
  // The wire runs up to the label from both sides.
  EXPECT_EQ(symbols(8, 9, 11), U"─R─");
  canvas.print_glyph(9, 10, 234, 15);
  EXPECT_EQ(cell(9, 10).symbol, U'Ω');
  EXPECT_EQ(cell(9, 10).ascii, 'O');
}

TEST_F(CellPictureTest, ThreeParallelBarsShowAsDotsAcrossTheSymbol) {
  // A ground symbol: three bars five pixels apart in one row of cells.
  canvas.draw_line(220, 240, 240, 240);
  canvas.draw_line(223, 245, 237, 245);
  canvas.draw_line(226, 250, 234, 250);
  for (int column = 28; column <= 30; ++column) {
    EXPECT_TRUE(is_braille(cell(16, column).symbol)) << column;
  }
}

TEST(CellSymbols, LineCharactersBrailleAndTheirAscii) {
  EXPECT_EQ(line_symbol(kArmLeft | kArmRight, false, false), U'─');
  EXPECT_EQ(line_symbol(kArmRight | kArmDown, false, false), U'┌');
  EXPECT_EQ(line_symbol(kArmLeft | kArmRight | kArmUp | kArmDown, true, false), U'╪');
  EXPECT_EQ(line_symbol(kArmLeft | kArmRight | kArmUp, false, true), U'╨');
  EXPECT_EQ(braille_symbol(0), U'⠀');
  EXPECT_EQ(braille_symbol(0xFF), U'⣿');
  EXPECT_EQ(braille_symbol(1u << 6), U'⡀');   // row 3, left: dot 7
  EXPECT_EQ(braille_ascii(0b01000110), '/');  // bottom left up to the right
  EXPECT_EQ(braille_ascii(0b10001001), '\\');
  EXPECT_EQ(braille_ascii(0b00110000), '-');
}

// The schematics as the terminal shows them.
class SchematicCellsTest : public ::testing::TestWithParam<FilterOrder> {
 protected:
  std::vector<PictureCell> draw() {
    PassState state;
    draw_schematic(GetParam(), console, state);
    return picture_cells(console.canvas());
  }
  static std::string text(const std::vector<PictureCell>& cells, int row, int column, int length) {
    std::string result;
    for (int i = 0; i < length; ++i) {
      result += cells[static_cast<std::size_t>((row - 1) * kGridColumns + column - 1 + i)].ascii;
    }
    return result;
  }

  testing::ScriptedFrontend frontend;
  Console console{frontend};
};

TEST_P(SchematicCellsTest, EveryLabelStandsInItsCell) {
  const std::vector<PictureCell> cells = draw();
  struct Label {
    int row;
    int column;
    std::string text;
  };
  const std::vector<Label> labels =
      GetParam() == FilterOrder::Third
          ? std::vector<Label>{{9, 65, "out"},  {9, 2, "in"},   {18, 55, "IC1,2"},
                               {22, 48, "-IN"}, {14, 52, "R5"}, {11, 52, "-Vee"}}
          : std::vector<Label>{{5, 44, "+Vcc"}, {14, 44, "-Vee"}, {10, 43, "IC1"}, {17, 45, "R"}};
  for (const Label& label : labels) {
    EXPECT_EQ(text(cells, label.row, label.column, static_cast<int>(label.text.size())), label.text)
        << "row " << label.row << " column " << label.column;
  }
}

TEST_P(SchematicCellsTest, TheOutputWireRunsUnbrokenToTheOutputTerminal) {
  const std::vector<PictureCell> cells = draw();
  // The row of the output wire and the columns between the output junction
  // and the terminal ring.
  const int row = GetParam() == FilterOrder::Third ? 9 : 10;
  const int first = GetParam() == FilterOrder::Third ? 59 : 55;
  const int last = GetParam() == FilterOrder::Third ? 63 : 64;
  EXPECT_EQ(text(cells, row, first, last - first + 1), std::string(last - first + 1, '-'));
}

INSTANTIATE_TEST_SUITE_P(EachOrder, SchematicCellsTest,
                         ::testing::Values(FilterOrder::First, FilterOrder::Second,
                                           FilterOrder::Third));

}  // namespace
}  // namespace zeld
