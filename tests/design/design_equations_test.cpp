#include "design/design_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "design/data_fault.h"
#include "design/table_fixture.h"
#include "design/value_selection.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

using testing::ScratchDirectory;
using testing::ScriptedFrontend;
using testing::write_table;

// The value as the figures of the design are quoted: six significant digits.
std::string six_digits(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  return text;
}

bool same_sheet(const DesignSheet& a, const DesignSheet& b) {
  return a.cutoff_hz == b.cutoff_hz && a.tolerance_pct == b.tolerance_pct &&
         a.ideal_r == b.ideal_r && a.ideal_c == b.ideal_c && a.chosen_r == b.chosen_r &&
         a.chosen_c == b.chosen_c;
}

// A data directory whose tables each hold one value, so that every chosen
// value tells which table it came from.
class DesignTest : public ::testing::Test {
 protected:
  DesignTest() : console(frontend) {
    write_table(tables / "1RESARY.DAT", {111}, 8);
    write_table(tables / "5RESARY.DAT", {555}, 8);
    write_table(tables / "10RESARY.DAT", {1010}, 8);
    write_table(tables / "CAPTRARY.DAT", {1e-9}, 12);
  }

  PassState design(FilterOrder order, float cutoff_hz, float tolerance_pct = 5) {
    PassState state;
    state.sheet.cutoff_hz = cutoff_hz;
    state.sheet.tolerance_pct = tolerance_pct;
    design_filter(order, console, state, tables.path());
    return state;
  }

  ScratchDirectory tables;
  ScriptedFrontend frontend;
  Console console;
};

struct IdealValues {
  FilterOrder order;
  float cutoff_hz;
  std::vector<std::string> r;  // ideal_r[1], ideal_r[2], ... to six digits
  std::vector<std::string> c;  // ideal_c[1], ...
};

TEST_F(DesignTest, IdealValuesOfEachOrderAcrossTheRange) {
  const std::vector<IdealValues> cases = {
      {FilterOrder::First, 1000, {"1750", "1750"}, {"9.08571e-08"}},
      {FilterOrder::First, 1, {"1750", "1750"}, {"9.08571e-05"}},
      {FilterOrder::First, 20e6f, {"1590", "1590"}, {"5e-12"}},
      {FilterOrder::Second, 1000, {"875", "875", "1750"}, {"1.28491e-07", "2.56983e-07"}},
      {FilterOrder::Second, 20e6f, {"875", "875", "1750"}, {"6.42457e-12", "1.28491e-11"}},
      {FilterOrder::Second, 1.08e8f, {"208.204", "208.204", "416.407"}, {"5e-12", "1e-11"}},
      {FilterOrder::Third,
       1000,
       {"1750", "1750", "1750", "1750", "3500"},
       {"1.18233e-07", "1.67207e-07", "8.36033e-08"}},
      {FilterOrder::Third,
       20e6f,
       {"1463.06", "1463.06", "1463.06", "1463.06", "2926.11"},
       {"7.07107e-12", "1e-11", "5e-12"}},
  };
  for (const IdealValues& expected : cases) {
    SCOPED_TRACE("order " + std::to_string(static_cast<int>(expected.order)) + " at " +
                 six_digits(expected.cutoff_hz) + " Hz");
    const DesignSheet sheet = design(expected.order, expected.cutoff_hz).sheet;
    for (std::size_t k = 1; k < sheet.ideal_r.size(); ++k) {
      if (k <= expected.r.size()) {
        EXPECT_EQ(six_digits(sheet.ideal_r[k]), expected.r[k - 1]) << "R" << k;
      } else {
        EXPECT_EQ(sheet.ideal_r[k], 0.0f) << "R" << k << " is not part of the order";
      }
    }
    for (std::size_t k = 1; k < sheet.ideal_c.size(); ++k) {
      if (k <= expected.c.size()) {
        EXPECT_EQ(six_digits(sheet.ideal_c[k]), expected.c[k - 1]) << "C" << k;
      } else {
        EXPECT_EQ(sheet.ideal_c[k], 0.0f) << "C" << k << " is not part of the order";
      }
    }
  }
}

struct ExactValues {
  FilterOrder order;
  float cutoff_hz;
  std::vector<float> r;  // ideal_r[1], ideal_r[2], ...
  std::vector<float> c;  // ideal_c[1], ...
};

// Every ideal value bit for bit. The expected singles were computed apart from
// this program in exact rational arithmetic: each operation rounded to a 64-bit
// significand, each stored result to single precision, constants the singles
// nearest their decimals. 0x1.b58p+10 is 1750, 0x1.5fd7fep-38 the single 5e-12.
TEST_F(DesignTest, IdealValuesBitForBit) {
  const std::vector<ExactValues> cases = {
      {FilterOrder::First, 0.1f, {0x1.b58p+10f, 0x1.b58p+10f}, {0x1.dc5a64p-11f}},
      {FilterOrder::First, 12.3770428f, {0x1.b58p+10f, 0x1.b58p+10f}, {0x1.eca1ap-18f}},
      {FilterOrder::First, 1000.0f, {0x1.b58p+10f, 0x1.b58p+10f}, {0x1.863a7cp-24f}},
      {FilterOrder::First, 16.8e6f, {0x1.b58p+10f, 0x1.b58p+10f}, {0x1.7c90cep-38f}},
      {FilterOrder::First, 20e6f, {0x1.8d8p+10f, 0x1.8d8p+10f}, {0x1.5fd7fep-38f}},
      {FilterOrder::First, 98639464.0f, {0x1.4262dcp+8f, 0x1.4262dcp+8f}, {0x1.5fd7fep-38f}},
      {FilterOrder::First, 1.08e8f, {0x1.2671c6p+8f, 0x1.2671c6p+8f}, {0x1.5fd7fep-38f}},
      {FilterOrder::Second,
       0.1f,
       {0x1.b58p+9f, 0x1.b58p+9f, 0x1.b58p+10f},
       {0x1.50d51ep-10f, 0x1.50d51ep-9f}},
      {FilterOrder::Second,
       1.265728f,
       {0x1.b58p+9f, 0x1.b58p+9f, 0x1.b58p+10f},
       {0x1.a9c9c4p-14f, 0x1.a9c9c4p-13f}},
      {FilterOrder::Second,
       1000.0f,
       {0x1.b58p+9f, 0x1.b58p+9f, 0x1.b58p+10f},
       {0x1.13eee4p-23f, 0x1.13eee4p-22f}},
      {FilterOrder::Second,
       22169.043f,
       {0x1.b58p+9f, 0x1.b58p+9f, 0x1.b58p+10f},
       {0x1.8e4c04p-28f, 0x1.8e4c04p-27f}},
      {FilterOrder::Second,
       20e6f,
       {0x1.b58p+9f, 0x1.b58p+9f, 0x1.b58p+10f},
       {0x1.c416c4p-38f, 0x1.c416c4p-37f}},
      {FilterOrder::Second,
       25.7e6f,
       {0x1.b57882p+9f, 0x1.b57882p+9f, 0x1.b57882p+10f},
       {0x1.5fd7fep-38f, 0x1.5fd7fep-37f}},
      {FilterOrder::Second,
       67478960.0f,
       {0x1.4d3acep+8f, 0x1.4d3acep+8f, 0x1.4d3acep+9f},
       {0x1.5fd7fep-38f, 0x1.5fd7fep-37f}},
      {FilterOrder::Second,
       101445584.0f,
       {0x1.bb4fbcp+7f, 0x1.bb4fbcp+7f, 0x1.bb4fbcp+8f},
       {0x1.5fd7fep-38f, 0x1.5fd7fep-37f}},
      {FilterOrder::Second,
       1.08e8f,
       {0x1.a06846p+7f, 0x1.a06846p+7f, 0x1.a06846p+8f},
       {0x1.5fd7fep-38f, 0x1.5fd7fep-37f}},
      {FilterOrder::Third,
       0.1f,
       {0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+11f},
       {0x1.35f0bcp-10f, 0x1.b65266p-10f, 0x1.b65266p-11f}},
      {FilterOrder::Third,
       1.265728f,
       {0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+11f},
       {0x1.87cb42p-14f, 0x1.150a4ap-13f, 0x1.150a4ap-14f}},
      {FilterOrder::Third,
       1000.0f,
       {0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+11f},
       {0x1.fbce6ap-24f, 0x1.6712c4p-23f, 0x1.6712c4p-24f}},
      {FilterOrder::Third,
       184543.44f,
       {0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+10f, 0x1.b58p+11f},
       {0x1.60376p-31f, 0x1.f21becp-31f, 0x1.f21becp-32f}},
      {FilterOrder::Third,
       16.8e6f,
       {0x1.b36f06p+10f, 0x1.b36f06p+10f, 0x1.b36f06p+10f, 0x1.b36f06p+10f, 0x1.b36f06p+11f},
       {0x1.f19508p-38f, 0x1.5fd7fep-37f, 0x1.5fd7fep-38f}},
      {FilterOrder::Third,
       18873752.0f,
       {0x1.839726p+10f, 0x1.839726p+10f, 0x1.839726p+10f, 0x1.839726p+10f, 0x1.839726p+11f},
       {0x1.f1950ap-38f, 0x1.5fd7fep-37f, 0x1.5fd7fep-38f}},
      {FilterOrder::Third,
       20e6f,
       {0x1.6dc3a8p+10f, 0x1.6dc3a8p+10f, 0x1.6dc3a8p+10f, 0x1.6dc3a8p+10f, 0x1.6dc3a8p+11f},
       {0x1.f19508p-38f, 0x1.5fd7fep-37f, 0x1.5fd7fep-38f}},
      {FilterOrder::Third,
       98068728.0f,
       {0x1.2a5fb4p+8f, 0x1.2a5fb4p+8f, 0x1.2a5fb4p+8f, 0x1.2a5fb4p+8f, 0x1.2a5fb4p+9f},
       {0x1.f19508p-38f, 0x1.5fd7fep-37f, 0x1.5fd7fep-38f}},
      {FilterOrder::Third,
       1.08e8f,
       {0x1.0eefcp+8f, 0x1.0eefcp+8f, 0x1.0eefcp+8f, 0x1.0eefcp+8f, 0x1.0eefcp+9f},
       {0x1.f19506p-38f, 0x1.5fd7fep-37f, 0x1.5fd7fep-38f}},
  };
  for (const ExactValues& expected : cases) {
    SCOPED_TRACE("order " + std::to_string(static_cast<int>(expected.order)) + " at " +
                 six_digits(expected.cutoff_hz) + " Hz");
    const DesignSheet sheet = design(expected.order, expected.cutoff_hz).sheet;
    for (std::size_t k = 1; k <= expected.r.size(); ++k) {
      EXPECT_EQ(sheet.ideal_r[k], expected.r[k - 1]) << "R" << k;
    }
    for (std::size_t k = 1; k <= expected.c.size(); ++k) {
      EXPECT_EQ(sheet.ideal_c[k], expected.c[k - 1]) << "C" << k;
    }
  }
}

TEST_F(DesignTest, RelationsBetweenThePartsHoldWithAndWithoutReplacement) {
  for (const float cutoff : {1.0f, 1000.0f, 20e6f, 1.08e8f}) {
    const DesignSheet first = design(FilterOrder::First, cutoff).sheet;
    EXPECT_EQ(first.ideal_r[2], first.ideal_r[1]);

    const DesignSheet second = design(FilterOrder::Second, cutoff).sheet;
    EXPECT_EQ(second.ideal_r[1], second.ideal_r[2]);
    EXPECT_EQ(second.ideal_r[3], second.ideal_r[1] + second.ideal_r[2]);
    EXPECT_EQ(second.ideal_c[2], second.ideal_c[1] * 2);

    const DesignSheet third = design(FilterOrder::Third, cutoff).sheet;
    for (const int k : {2, 3, 4}) EXPECT_EQ(third.ideal_r[k], third.ideal_r[1]);
    EXPECT_EQ(third.ideal_r[5], third.ideal_r[3] + third.ideal_r[4]);
    EXPECT_EQ(third.ideal_c[2], third.ideal_c[3] * 2);
    EXPECT_NEAR(third.ideal_c[1] / third.ideal_c[3], std::sqrt(2.0), 1e-6);
  }
}

TEST(DesignArithmetic, SquareRootOfTwoIsThePowerTwoToTheHalf) {
  EXPECT_EQ(std::pow(2.0L, 0.5L), std::sqrt(2.0L));
}

// For each order: the highest cutoff whose tested capacitor comes out exactly
// at 5e-12 (and so stays), and the next single above it, which replaces it.
struct ReplacementThreshold {
  FilterOrder order;
  float last_kept;
  std::size_t tested_capacitor;
  float starting_r1;
};

TEST_F(DesignTest, MinimumCapacitanceIsKeptWhenReachedExactlyAndReplacedBelow) {
  const std::vector<ReplacementThreshold> thresholds = {
      {FilterOrder::First, 18171428.0f, 1, 1750},
      {FilterOrder::Second, 25698280.0f, 1, 875},
      {FilterOrder::Third, 16720653.0f, 3, 1750},
  };
  for (const ReplacementThreshold& threshold : thresholds) {
    SCOPED_TRACE("order " + std::to_string(static_cast<int>(threshold.order)));
    const DesignSheet kept = design(threshold.order, threshold.last_kept).sheet;
    EXPECT_EQ(kept.ideal_c[threshold.tested_capacitor], 5e-12f);
    EXPECT_EQ(kept.ideal_r[1], threshold.starting_r1);

    const float next = std::nextafter(threshold.last_kept, 1e9f);
    const DesignSheet replaced = design(threshold.order, next).sheet;
    EXPECT_EQ(replaced.ideal_c[threshold.tested_capacitor], 5e-12f);
    EXPECT_LT(replaced.ideal_r[1], threshold.starting_r1);
  }
}

TEST_F(DesignTest, ToleranceSelectsTheResistorTableByExactEquality) {
  const std::vector<std::pair<float, float>> cases = {
      {1, 111}, {5, 555}, {10, 1010}, {0, 111}, {2, 111}, {7.5f, 111}, {-5, 111}, {5.0000005f, 111},
  };
  for (const auto& [tolerance, resistor] : cases) {
    SCOPED_TRACE("tolerance " + six_digits(tolerance));
    const DesignSheet sheet = design(FilterOrder::Third, 1000, tolerance).sheet;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(sheet.chosen_r[k], resistor) << "R" << k;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(sheet.chosen_c[k], 1e-9f) << "C" << k;
  }
  EXPECT_EQ(resistor_table_name(10), "10RESARY.DAT");
  EXPECT_EQ(resistor_table_name(5), "5RESARY.DAT");
  EXPECT_EQ(resistor_table_name(7.5f), "1RESARY.DAT");
}

TEST_F(DesignTest, ResistorsAreChosenBeforeTheCapacitors) {
  std::filesystem::remove(tables / "CAPTRARY.DAT");
  PassState state;
  state.sheet.cutoff_hz = 1000;
  state.sheet.tolerance_pct = 10;
  EXPECT_THROW(design_second_order(console, state, tables.path()), DataFault);
  EXPECT_EQ(state.sheet.chosen_r[3], 1010.0f);
  EXPECT_EQ(state.sheet.chosen_c[1], 0.0f);
}

TEST_F(DesignTest, ShowsComputingValuesOnAClearedScreenInTheColoursLeftSet) {
  console.set_colors(0, 3);
  console.print_line("left over from the screen before");
  console.set_colors(15, 1);
  design(FilterOrder::First, 1000);

  const std::string message = "COMPUTING VALUES";
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = console.text_cell(row, column);
      const int offset = column - 32;
      const bool in_message = row == 12 && offset >= 0 && offset < static_cast<int>(message.size());
      const char glyph = in_message ? message[static_cast<std::size_t>(offset)] : ' ';
      ASSERT_EQ(cell, (TextCell{static_cast<std::uint8_t>(glyph), 15, 1}))
          << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(console.cursor_row(), 13);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST(DesignWhileReturningToTheMenu, LeavesSheetAndScreenAlone) {
  ScriptedFrontend frontend;
  Console console(frontend);
  console.set_colors(0, 7);
  console.move_cursor(7, 18);
  console.print_line(" The cutoff frequency (in hertz)=             ");
  const Console screen_before = console;

  PassState state;
  state.menu_return_requested = true;
  state.sheet.cutoff_hz = 1000;
  state.sheet.tolerance_pct = 5;
  state.sheet.ideal_r[1] = 42;
  state.sheet.chosen_c[1] = 7;
  const DesignSheet sheet_before = state.sheet;
  // No table may be opened: the directory does not exist.
  const std::filesystem::path nowhere = "/nonexistent/zeld/tables";
  for (const FilterOrder order : {FilterOrder::First, FilterOrder::Second, FilterOrder::Third}) {
    EXPECT_NO_THROW(design_filter(order, console, state, nowhere));
    EXPECT_TRUE(state.menu_return_requested);
    EXPECT_TRUE(same_sheet(state.sheet, sheet_before));
    for (int row = 1; row <= kTextRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        ASSERT_EQ(console.text_cell(row, column), screen_before.text_cell(row, column));
      }
    }
    EXPECT_EQ(console.cursor_row(), screen_before.cursor_row());
    EXPECT_EQ(console.cursor_column(), screen_before.cursor_column());
  }
}

}  // namespace
}  // namespace zeld
