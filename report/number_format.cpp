#include "report/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zeld {
namespace {

constexpr std::size_t kWideDigits = 16;
constexpr std::size_t kShownDigits = 7;
constexpr int kFixedLimit = 7;

// A magnitude as a string of significant digits read as an integer, times ten
// to the power `exponent` (the power of ten of the last digit).
struct DecimalForm {
  std::string digits;
  int exponent = 0;
};

void drop_trailing_zeros(DecimalForm& form) {
  while (form.digits.size() > 1 && form.digits.back() == '0') {
    form.digits.pop_back();
    ++form.exponent;
  }
}

// The magnitude with 16 significant digits, rounded to nearest by the
// standard library's exact conversion, trailing zeros dropped.
DecimalForm sixteen_digit_form(double magnitude) {
  if (magnitude == 0) return {"0", 0};
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kWideDigits - 1);
  // The text reads d.ddddddddddddddde±xx.
  const std::string text(buffer, result.ptr);
  const std::size_t e_pos = text.find('e');
  DecimalForm form;
  form.digits = text.substr(0, 1) + text.substr(2, e_pos - 2);
  const int leading_power = std::atoi(text.c_str() + e_pos + 1);
  form.exponent = leading_power - static_cast<int>(kWideDigits - 1);
  drop_trailing_zeros(form);
  return form;
}

// Keeps seven digits, rounding up when the eighth alone is 5 or more. A digit
// carried to 10 is dropped and the carry moves left; a carry out of the first
// digit leaves the single digit 1.
DecimalForm round_to_seven_digits(DecimalForm form) {
  if (form.digits.size() <= kShownDigits) return form;
  const bool round_up = form.digits[kShownDigits] >= '5';
  form.exponent += static_cast<int>(form.digits.size() - kShownDigits);
  form.digits.resize(kShownDigits);
  if (round_up) {
    while (!form.digits.empty() && form.digits.back() == '9') {
      form.digits.pop_back();
      ++form.exponent;
    }
    if (form.digits.empty()) {
      form.digits = "1";
    } else {
      ++form.digits.back();
    }
  }
  drop_trailing_zeros(form);
  return form;
}

bool uses_fixed_form(const DecimalForm& form) {
  const int n = static_cast<int>(form.digits.size());
  return std::abs(form.exponent) <= kFixedLimit && form.exponent + n <= kFixedLimit;
}

// Digits before the point padded with zeros, then the rest after a point; below
// one, the point comes first with no 0 before it.
std::string fixed_body(const DecimalForm& form) {
  const int before_point = form.exponent + static_cast<int>(form.digits.size());
  if (before_point <= 0) {
    return "." + std::string(static_cast<std::size_t>(-before_point), '0') + form.digits;
  }
  const auto whole = static_cast<std::size_t>(before_point);
  if (form.digits.size() <= whole) {
    return form.digits + std::string(whole - form.digits.size(), '0');
  }
  return form.digits.substr(0, whole) + "." + form.digits.substr(whole);
}

// d.dddddE±xx: the power of ten of the first digit in two digits.
std::string exponent_body(const DecimalForm& form) {
  const int power = form.exponent + static_cast<int>(form.digits.size()) - 1;
  std::string body = form.digits.substr(0, 1);
  if (form.digits.size() > 1) {
    body += '.';
    body += form.digits.substr(1);  // in two steps: GCC 12 sees a false overlap in "." + text
  }
  body += power < 0 ? "E-" : "E+";
  const int magnitude = std::abs(power);
  if (magnitude < 10) body += '0';
  body += std::to_string(magnitude);
  return body;
}

}  // namespace

std::string format_single(float value) {
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  // Never printed by the report; written so that such a value still shows.
  if (std::isnan(value)) return " NAN ";
  if (std::isinf(value)) return sign + "INF ";
  const DecimalForm form = round_to_seven_digits(sixteen_digit_form(std::fabs(double{value})));
  const std::string body = uses_fixed_form(form) ? fixed_body(form) : exponent_body(form);
  return sign + body + " ";
}

void print_number(Console& console, float value) {
  const std::string text = format_single(value);
  const int columns_left = kColumns + 1 - console.cursor_column();
  if (static_cast<int>(text.size()) > columns_left && console.cursor_column() != 1) {
    console.line_end();
  }
  console.print_text(text);
}

}  // namespace zeld
