#include "report/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "number_format_model.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

struct FormatCase {
  float value;
  const char* text;
};

void expect_texts(std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(format_single(c.value), c.text) << "value " << std::hexfloat << c.value;
  }
}

TEST(FormatSingle, WorkedExamples) {
  expect_texts({
      {1750.0f, " 1750 "},
      {0.5f, " .5 "},
      {22100000.0f, " 2.21E+07 "},
      {3.3e-05f, " .000033 "},
      {0.0f, " 0 "},
      {-2.5f, "-2.5 "},
      {9999999.0f, " 9999999 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {123456.703125f, " 123456.7 "},
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},
      {1e-7f, " .0000001 "},
      {1.2e-7f, " 1.2E-07 "},
      {1e-8f, " 1E-08 "},
      {999.9990234375f, " 999.999 "},
  });
}

TEST(FormatSingle, SignRoundingAndForms) {
  expect_texts({
      // Negative zero has a blank sign position; negatives put "-" there.
      {-0.0f, " 0 "},
      {-0.000123f, "-.000123 "},
      // No point after an integer, no zeros after the last fractional digit.
      {1.5f, " 1.5 "},
      {100.0f, " 100 "},
      // 0.1f is 0.100000001490116...: the 8th digit 0 drops the tail.
      {0.1f, " .1 "},
      // The 8th digit alone decides, halves go up: 1048576.5 is exact.
      {1048576.5f, " 1048577 "},
      {-1048576.5f, "-1048577 "},
      // Carries: 1.3f is 1.2999999523..., 0.7f is 0.6999999880...; through
      // every digit the carry leaves a single 1 and raises the power of ten.
      {1.3f, " 1.3 "},
      {0.7f, " .7 "},
      {9.99999968e-23f, " 1E-22 "},
      // Integers of 8 digits and more, and the extremes of the format.
      {16777216.0f, " 1.677722E+07 "},
      {3.4028235e38f, " 3.402823E+38 "},
      {-1.1754944e-38f, "-1.175494E-38 "},
      {1.4e-45f, " 1.401298E-45 "},
      // Fixed form reaches the 7th decimal place, not beyond.
      {0.0000012f, " .0000012 "},
      {0.00000123f, " 1.23E-06 "},
  });
}

// What must hold for the text of every nonzero finite value.
void check_text(float value) {
  ASSERT_EQ(testing::format_fault(value), "");
}

TEST(FormatSingle, HoldsItsRulesAcrossTheSingleRange) {
  constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;
  for (std::uint32_t bits = 1; bits <= kLargestFinite; bits += 4093) {
    check_text(std::bit_cast<float>(bits));
    if (HasFatalFailure()) return;
  }
}

TEST(FormatSingle, HoldsItsRulesAroundPowersOfTen) {
  for (int power = -45; power <= 38; ++power) {
    const float centre = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
    float below = centre;
    float above = centre;
    for (int step = 0; step < 300; ++step) {
      if (below > 0) check_text(below);
      if (std::isfinite(above)) check_text(above);
      if (HasFatalFailure()) return;
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, INFINITY);
    }
  }
}

// print_number makes a line end first when its text, trailing blank included,
// is longer than the 81 - column cells left, unless the cursor is in column 1.
TEST(PrintNumber, StartsOnTheNextLineWhenTheTextDoesNotFit) {
  struct FitCase {
    int column;
    float value;
    bool moves_down;
  };
  const FitCase cases[] = {
      {75, 1750.0f, false},         // " 1750 " is 6 long, 6 cells left
      {76, 1750.0f, true},          // 5 cells left
      {67, 12345678.0f, false},     // " 1.234568E+07 " is 14 long, 14 cells left
      {68, 12345678.0f, true},      // 13 cells left
      {12, -1.2345678e-20f, false}  // the longest text fits at the report's column
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " value " << c.value);
    testing::ScriptedFrontend frontend;
    Console console(frontend);
    console.enter_graphics_mode();
    console.move_cursor(5, c.column);
    print_number(console, c.value);
    const std::string text = format_single(c.value);
    const int row = c.moves_down ? 6 : 5;
    const int column = c.moves_down ? 1 : c.column;
    EXPECT_EQ(console.cursor_row(), row);
    EXPECT_EQ(console.cursor_column(), column + static_cast<int>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto cell = console.canvas().printed_cell(row, column + static_cast<int>(i));
      ASSERT_TRUE(cell.has_value());
      EXPECT_EQ(cell->glyph, static_cast<std::uint8_t>(text[i]));
    }
    EXPECT_EQ(console.canvas().printed_cell(5, c.column).has_value(), !c.moves_down);
  }
}

TEST(PrintNumber, MovesDownWhenTheCursorStandsPastTheLastColumn) {
  testing::ScriptedFrontend frontend;
  Console console(frontend);
  console.enter_graphics_mode();
  console.move_cursor(3, 80);
  console.print_text("x");
  ASSERT_EQ(console.cursor_column(), 81);
  print_number(console, 0.5f);
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_column(), 5);
  EXPECT_EQ(console.canvas().printed_cell(4, 2)->glyph, '.');
}

}  // namespace
}  // namespace zeld
