#include "app/ten_digit_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zeld {
namespace {

constexpr int kDigits = 10;

char* write_exponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 4, magnitude).ptr;
}

}  // namespace

// The shortest text that reads back as a normal value, from std::to_chars,
// holds its first ten digits rounded alike, with one exception. With ten
// digits or fewer it is the value's own rounding: the value lies within a
// 1e-16th of it, far from the midpoints of ten-digit neighbours. With more,
// the midpoint between the two ten-digit neighbours has eleven digits: were
// it among the texts that read back as the value, the shortest text would
// have at most eleven and, with eleven, be the one nearest the value; so the
// shortest text and the value lie on the same side of the midpoint unless
// that text is the midpoint itself, which leaves the rounding to
// std::to_chars with a precision.
char* write_ten_digits(char* first, double value) {
  char shortest[32];
  const double magnitude = std::fabs(value);
  // Subnormal values carry too few bits for the reasoning above.
  const bool normal = magnitude >= std::numeric_limits<double>::min() && std::isfinite(value);
  const char* end = !normal ? nullptr
                            : std::to_chars(shortest, shortest + sizeof shortest, magnitude,
                                            std::chars_format::scientific)
                                  .ptr;
  // d[.ddd]e±xx: the digits and the power of ten of the first.
  char digits[kDigits + 1] = {};
  int count = 0;
  const char* p = shortest;
  for (; end != nullptr && *p != 'e'; ++p) {
    if (*p == '.') continue;
    if (count < kDigits + 1) digits[count] = *p;
    ++count;
  }
  if (end == nullptr || (count == kDigits + 1 && digits[kDigits] == '5')) {
    return std::to_chars(first, first + kTenDigitTextLength, value, std::chars_format::general,
                         kDigits)
        .ptr;
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  for (int k = count; k < kDigits; ++k) digits[k] = '0';
  if (count > kDigits && digits[kDigits] >= '5') {
    int k = kDigits - 1;
    for (; k >= 0 && digits[k] == '9'; --k) digits[k] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
  int length = kDigits;
  while (length > 1 && digits[length - 1] == '0') --length;

  char* out = first;
  if (value < 0) *out++ = '-';
  if (exponent < -4 || exponent >= kDigits) {
    *out++ = digits[0];
    if (length > 1) {
      *out++ = '.';
      for (int k = 1; k < length; ++k) *out++ = digits[k];
    }
    return write_exponent(out, exponent);
  }
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int k = exponent; k < -1; ++k) *out++ = '0';
    for (int k = 0; k < length; ++k) *out++ = digits[k];
    return out;
  }
  for (int k = 0; k <= exponent; ++k) *out++ = digits[k];
  if (length > exponent + 1) {
    *out++ = '.';
    for (int k = exponent + 1; k < length; ++k) *out++ = digits[k];
  }
  return out;
}

}  // namespace zeld
