// The sweep's numbers against printf's "%.10g".
#include "app/ten_digit_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace zeld {
namespace {

std::string printf_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string own_text(double value) {
  char text[kTenDigitTextLength];
  return {text, write_ten_digits(text, value)};
}

TEST(TenDigitText, WritesWhatPrintfWrites) {
  // Each form's edges, carries into a new digit, ties and values just beside
  // them, the extremes and the values that are no number.
  const double cases[] = {0.0,
                          -0.0,
                          1,
                          -1,
                          0.1,
                          1e-4,
                          9.99999999949e-5,
                          9.99999999951e-5,
                          1e-5,
                          123456789,
                          1234567890,
                          9999999999,
                          9999999999.5,
                          9999999998.5,
                          99999.999995,
                          9.9999999995,
                          9.99999999951,
                          -0.000999999999951,
                          0.00012345678905,
                          1.0000000005,
                          1.00000000050000001,
                          2.5e-8,
                          -257.8891887,
                          -179.99997105,
                          1e100,
                          1e-100,
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (const double value : cases) EXPECT_EQ(own_text(value), printf_text(value)) << value;
}

TEST(TenDigitText, AgreesWithPrintfOnRandomValues) {
  std::mt19937_64 engine(12345);
  std::uniform_real_distribution<double> log_magnitude(-12, 12);
  int mismatches = 0;
  for (int i = 0; i < 400000 && mismatches < 10; ++i) {
    // Any bit pattern of a finite double, a value of the sweep's range, and
    // one next to a ten-digit midpoint.
    double bits = std::bit_cast<double>(engine());
    if (!std::isfinite(bits)) bits = 0;
    const double sweep = std::pow(10.0, log_magnitude(engine)) * (i % 2 ? -1 : 1);
    const double midpoint = std::nextafter(
        (std::round(sweep * 1e9 / std::pow(10.0, std::floor(std::log10(std::fabs(sweep))))) + 0.5) *
            std::pow(10.0, std::floor(std::log10(std::fabs(sweep)))) / 1e9,
        engine() % 2 ? 1e300 : -1e300);
    for (const double value : {bits, sweep, midpoint}) {
      if (own_text(value) != printf_text(value)) {
        ++mismatches;
        ADD_FAILURE() << own_text(value) << " for printf's " << printf_text(value);
      }
    }
  }
}

}  // namespace
}  // namespace zeld
