// The leading number of any text, held to a model built on the C library's
// strtod: blanks removed, the longest decimal prefix taken, D read as E.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "fuzz_check.h"

using zeld::fuzzing::check;

namespace {

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The decimal number text_to_number must read, in strtod's form; empty when
// the text has no decimal number in front (or is in &H / &O form).
std::string decimal_prefix(const std::string& typed) {
  std::string text;
  for (char ch : typed) {
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') text.push_back(ch);
  }
  std::size_t pos = 0;
  std::string number;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) number += text[pos++];
  std::size_t digits = 0;
  while (pos < text.size() && is_digit(text[pos])) number += text[pos++], ++digits;
  if (pos < text.size() && text[pos] == '.') {
    number += text[pos++];
    while (pos < text.size() && is_digit(text[pos])) number += text[pos++], ++digits;
  }
  if (digits == 0) return {};
  if (pos < text.size() && std::string("eEdD").find(text[pos]) != std::string::npos) {
    std::size_t e = pos + 1;
    std::string exponent = "e";
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) exponent += text[e++];
    std::size_t exponent_digits = 0;
    while (e < text.size() && is_digit(text[e])) exponent += text[e++], ++exponent_digits;
    if (exponent_digits > 0) number += exponent;
  }
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double value = zeld::text_to_number(text);
  check(!std::isnan(value), "a NaN from '" + text + "'");
  const std::string number = decimal_prefix(text);
  if (number.empty()) return 0;
  const double expected = std::strtod(number.c_str(), nullptr);
  check(value == expected && std::signbit(value) == std::signbit(expected),
        "'" + number + "' reads as " + std::to_string(value) + " where strtod reads " +
            std::to_string(expected));
  return 0;
}
