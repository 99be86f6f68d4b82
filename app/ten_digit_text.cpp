#include "app/ten_digit_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zeld {
namespace {

constexpr int kDigits = 10;
constexpr int kLargestExactPower = 22;  // 5^22 < 2^53: 10^22 is an exact double

// 10^0 ... 10^22.
constexpr std::array<double, kLargestExactPower + 1> kPowers = [] {
  std::array<double, kLargestExactPower + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

char* write_exponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 4, magnitude).ptr;
}

// "00" to "99".
constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// The ten digits of `digits` (1e9 to 1e10 - 1) with the power of ten of the
// first, in %g's fixed or exponent form.
char* write_form(char* out, bool negative, std::uint64_t digits, int exponent) {
  // Two halves of five digits, each written without waiting on the other.
  char text[kDigits];
  const auto five = [&](std::uint32_t half, char* at) {
    std::memcpy(at, &kPairs[2 * (half / 1000)], 2);
    std::memcpy(at + 2, &kPairs[2 * (half / 10 % 100)], 2);
    at[4] = static_cast<char>('0' + half % 10);
  };
  const auto high = static_cast<std::uint32_t>(digits / 100'000);
  five(high, text);
  five(static_cast<std::uint32_t>(digits - std::uint64_t{high} * 100'000), text + 5);
  int length = kDigits;
  while (text[length - 1] == '0') --length;  // never past the first: digits >= 1e9
  if (negative) *out++ = '-';
  if (exponent < -4 || exponent >= kDigits) {
    *out++ = text[0];
    if (length > 1) {
      *out++ = '.';
      out = std::copy(text + 1, text + length, out);
    }
    return write_exponent(out, exponent);
  }
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -1 - exponent, '0');
    return std::copy(text, text + length, out);
  }
  if (length <= exponent + 1) {  // a whole number: zeros up to the point
    out = std::copy(text, text + length, out);
    return std::fill_n(out, exponent + 1 - length, '0');
  }
  out = std::copy(text, text + exponent + 1, out);
  *out++ = '.';
  return std::copy(text + exponent + 1, text + length, out);
}

}  // namespace

// The magnitude scaled to ten digits before the point by an exact power of
// ten is the sum of a double and its rounding error, the one from the product
// and the other from std::fma (for a quotient, the remainder from std::fma
// over the power): its whole part and its fraction, to within 1e-20, give
// the ten digits rounded, unless the fraction lies within 1e-9 of one half.
// Those values, the ones whose scale has no exact power, subnormals, zeros
// and the values that are no number go to std::to_chars with a precision,
// which rounds the exact value.
char* write_ten_digits(char* first, double value) {
  const double magnitude = std::fabs(value);
  const auto exact = [&] {
    return std::to_chars(first, first + kTenDigitTextLength, value, std::chars_format::general,
                         kDigits)
        .ptr;
  };
  if (!(magnitude >= std::numeric_limits<double>::min() &&
        magnitude <= std::numeric_limits<double>::max())) {
    return exact();
  }
  // magnitude lies in [2^binary, 2^(binary + 1)), its power of ten at or one
  // above floor(binary log10(2)), which 78913 / 2^18 gives for any binary
  // exponent of a double (C++20 shifts a negative number arithmetically).
  const int binary =
      static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  int exponent = (binary * 78913) >> 18;
  double high = 0;  // scaled = high + low
  double low = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int shift = kDigits - 1 - exponent;  // scaled = magnitude * 10^shift
    if (std::abs(shift) > kLargestExactPower) return exact();
    if (shift >= 0) {
      high = magnitude * kPowers[shift];
      low = std::fma(magnitude, kPowers[shift], -high);
    } else {
      high = magnitude / kPowers[-shift];
      low = std::fma(-high, kPowers[-shift], magnitude) / kPowers[-shift];
    }
    if (high < 1e10) break;
    ++exponent;
  }
  if (!(high >= 1e9 && high < 1e10)) return exact();
  auto digits = static_cast<std::uint64_t>(high);  // truncated: high > 0
  const double fraction = (high - static_cast<double>(digits)) + low;
  if (std::fabs(fraction - 0.5) < 1e-9) return exact();
  if (fraction > 0.5) ++digits;
  if (digits == 10'000'000'000u) {
    digits /= 10;
    ++exponent;
  }
  return write_form(first, value < 0, digits, exponent);
}

}  // namespace zeld
