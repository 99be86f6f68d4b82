// An independent model of the report's number format, worked out with plain
// integer and string arithmetic: the test suite and the fuzzer both hold the
// formatter to it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "report/number_format.h"

namespace zeld::testing {

// The 7-digit rounding of a value worked out from its 16-digit form with
// integer arithmetic: the first seven digits as a number, plus one when the
// eighth digit is 5 or more.
struct Rounded {
  double value;          // the rounded magnitude
  int last_digit_power;  // power of ten of its last significant digit
};

inline Rounded seven_digit_rounding(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", std::fabs(double{value}));
  long long leading = text[0] - '0';
  for (int i = 2; i <= 7; ++i) leading = leading * 10 + (text[i] - '0');
  if (text[8] >= '5') ++leading;
  int power = std::atoi(text + 18) - 6;
  while (leading % 10 == 0) {
    leading /= 10;
    ++power;
  }
  const std::string decimal = std::to_string(leading) + "e" + std::to_string(power);
  return {std::strtod(decimal.c_str(), nullptr), power};
}

// What is wrong with format_single's text of a nonzero finite value, or an
// empty string when it keeps every rule of the format.
inline std::string format_fault(float value) {
  const std::string text = format_single(value);
  const auto fault = [&](const char* what) {
    std::ostringstream message;
    message << std::hexfloat << value << " reads '" << text << "': " << what;
    return message.str();
  };
  if (text.size() < 3 || text.size() > 14) return fault("length");
  if (text.front() != (value < 0 ? '-' : ' ')) return fault("sign position");
  if (text.back() != ' ') return fault("no trailing blank");
  const std::string body = text.substr(1, text.size() - 2);

  static const std::regex fixed(R"(([1-9][0-9]*)(\.[0-9]*[1-9])?|\.[0-9]*[1-9])");
  static const std::regex exponent(R"([1-9](\.[0-9]*[1-9])?E[+-][0-9][0-9])");
  const Rounded expected = seven_digit_rounding(value);
  const bool fixed_expected = expected.value < 1e7 && expected.last_digit_power >= -7;
  if (!std::regex_match(body, fixed_expected ? fixed : exponent)) {
    return fault(fixed_expected ? "not in fixed form" : "not in exponent form");
  }
  std::size_t significant = 0;
  for (std::size_t i = 0; i < body.size() && body[i] != 'E'; ++i) {
    if (body[i] >= '0' && body[i] <= '9') ++significant;
  }
  if (significant > 7) return fault("more than seven digits");
  if (std::strtod(body.c_str(), nullptr) != expected.value) return fault("wrong digits");
  if (format_single(-value) != (value < 0 ? " " : "-") + body + " ") {
    return fault("its negation differs beyond the sign");
  }
  return {};
}

}  // namespace zeld::testing
