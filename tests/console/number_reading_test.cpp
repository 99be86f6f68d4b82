#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "console/console.h"

namespace zeld {
namespace {

struct NumberCase {
  const char* text;
  double value;
};

TEST(TextToNumber, ReadsTheLeadingNumber) {
  const NumberCase cases[] = {
      {"1000", 1000},
      {"1 000", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d3", 1000},
      {"1E+3", 1000},
      {"2.5e-3", 0.0025},
      {"12.5kHz", 12.5},
      {"", 0},
      {"abc", 0},
      {"-5", -5},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"1e", 1},
      {"1e+", 1},
      {"1 e 3", 1000},
      {"- 5", -5},
      {"  \t42", 42},
      {"01", 1},
      {"1.0", 1},
      {"1abc", 1},
      {"1,5", 1},
      {"&H1F", 31},
      {"&hff", 255},
      {"&O17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&", 0},
      {"&H", 0},
      {"&HG", 0},
      {".", 0},
      {"-", 0},
      {"e5", 0},
      {"1.2.3", 1.2},
      {"1..2", 1},
      {"108000004", 108000004},
      {"0.1", 0.1},
      {"1\r\n2", 12},
      {"M", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, IsCorrectlyRoundedAndLeavesTheDoubleRange) {
  EXPECT_EQ(text_to_number("0.1"), 0.1);
  EXPECT_EQ(text_to_number("4.7e-9"), 4.7e-9);
  EXPECT_EQ(text_to_number("1e400"), HUGE_VAL);
  EXPECT_EQ(text_to_number("-1e400"), -HUGE_VAL);
  EXPECT_EQ(text_to_number("1e-400"), 0.0);
  // Past the single-precision range a stored value becomes infinite.
  EXPECT_TRUE(std::isinf(static_cast<float>(text_to_number("1e39"))));
}

TEST(TextToNumber, LongTextsOverflowOrUnderflowByTheirMagnitude) {
  const std::string zeros(330, '0');
  const std::pair<std::string, double> cases[] = {
      {"." + zeros + "1", 0.0},
      {"-." + zeros + "1", -0.0},
      {"0" + zeros + "." + zeros + "5", 0.0},
      {"1" + zeros + "e-0", HUGE_VAL},
      {"-1" + zeros + "e-0", -HUGE_VAL},
      {"1" + zeros + "e-10", HUGE_VAL},
      {"1" + zeros + "e-700", 0.0},
      {"." + zeros + "1e700", HUGE_VAL},
      {"-." + zeros + "1e+700", -HUGE_VAL},
      {"1e-99999999999999999999", 0.0},
      {"1e99999999999999999999", HUGE_VAL},
  };
  for (const auto& [text, value] : cases) {
    const double read = text_to_number(text);
    EXPECT_EQ(read, value) << text.substr(0, 12) << "... of " << text.size() << " characters";
    EXPECT_EQ(std::signbit(read), std::signbit(value)) << text.substr(0, 12);
  }
  // In range however long the text is.
  EXPECT_EQ(text_to_number("1" + zeros + "e-330"), 1.0);
  EXPECT_EQ(text_to_number("." + zeros + "25e331"), 2.5);
}

TEST(TextHelpers, UpperCaseAndLeftCharacters) {
  EXPECT_EQ(to_upper("menu 1\xEA"), "MENU 1\xEA");
  EXPECT_EQ(left_chars("Menu", 1), "M");
  EXPECT_EQ(left_chars("", 1), "");
  EXPECT_EQ(left_chars("ab", 5), "ab");
  EXPECT_EQ(repeat_glyph(3, 205), "\xCD\xCD\xCD");
  EXPECT_EQ(repeat_glyph(0, 205), "");
}

}  // namespace
}  // namespace zeld
