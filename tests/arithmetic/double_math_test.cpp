// The functions of doubles the analysis takes instead of the C library's:
// their answers against exact ones and at the ends of the range.
#include "arithmetic/double_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace zeld {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DoubleMath, MagnitudeIsExactWhereTheAnswerIsAndSurvivesTheRangesEnds) {
  struct Case {
    double re, im, magnitude;
  };
  const Case cases[] = {
      {3, 4, 5},
      {-5, 12, 13},
      {0, -7, 7},
      {0, 0, 0},
      {3e300, 4e300, 5e300},              // the squares overflow
      {3e-310, -4e-310, 5e-310},          // subnormal parts
      {0x1p-1074, 0x1p-1074, 0x1p-1074},  // 1.41 of the least rounds to it
      {1, 1e-20, 1},                      // beyond the smaller part's reach
      {std::numeric_limits<double>::max(), 1, std::numeric_limits<double>::max()},
      {kNaN, kInfinity, kInfinity},
      {-kInfinity, 1, kInfinity},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(magnitude({c.re, c.im}), c.magnitude) << c.re << " " << c.im;
  }
  EXPECT_TRUE(std::isnan(magnitude({kNaN, 1})));
}

// Against the C library's hypot, itself within an ulp of the exact root:
// never more than an ulp apart.
TEST(DoubleMath, MagnitudeIsWithinAnUlpOverManyDecades) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> exponent(-60, 60);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::exp(exponent(random));
    const double y = std::exp(exponent(random));
    const double m = magnitude({x, y});
    const double reference = std::hypot(x, y);
    EXPECT_LE(std::fabs(m - reference), std::nextafter(reference, kInfinity) - reference)
        << x << " " << y;
  }
}

TEST(DoubleMath, QuotientIsSmithsDivision) {
  using C = std::complex<double>;
  EXPECT_EQ(quotient(C(1, 2), C(3, 4)), C(0.44, 0.08));
  EXPECT_EQ(quotient(C(-7, 1), C(0, 1)), C(1, 7));
  EXPECT_EQ(quotient(C(6, -3), C(3, 0)), C(2, -1));
  // Parts near the ends of the range: the ratio keeps the products finite.
  const C big = quotient(C(1e300, 1e300), C(1e300, 1e300));
  EXPECT_DOUBLE_EQ(big.real(), 1);
  EXPECT_DOUBLE_EQ(big.imag(), 0);
  const C small = quotient(C(1e-300, 0), C(0, 1e-300));
  EXPECT_DOUBLE_EQ(small.real(), 0);
  EXPECT_DOUBLE_EQ(small.imag(), -1);
  // A random sample against the compiler's division: the same to rounding.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> part(-10, 10);
  for (int i = 0; i < 1000; ++i) {
    const double a = part(random), b = part(random), c = part(random), d = part(random);
    const C q = quotient(C(a, b), C(c, d));
    const C reference = C(a, b) / C(c, d);
    EXPECT_LE(magnitude(q - reference), 1e-15 * magnitude(reference)) << a << b << c << d;
  }
}

TEST(DoubleMath, InverseCoshOverItsRanges) {
  EXPECT_EQ(inverse_cosh(1), 0);
  EXPECT_TRUE(std::isnan(inverse_cosh(0.5)));
  EXPECT_TRUE(std::isnan(inverse_cosh(kNaN)));
  EXPECT_EQ(inverse_cosh(kInfinity), kInfinity);
  for (double x : {1 + 1e-12, 1.0001, 1.5, 2.0, 2.5, 10.0, 1e7, 1e9, 1e300}) {
    EXPECT_NEAR(inverse_cosh(x), std::acosh(x), 4e-16 * std::acosh(x)) << x;
  }
  // Just above 1 the answer is sqrt(2 (x - 1)) less a part in 12 (x - 1):
  // no digits lost to the cancellation in x^2 - 1.
  const double excess = 0x1p-40;
  const double expected = std::sqrt(2 * excess) * (1 - excess / 12);
  EXPECT_NEAR(inverse_cosh(1 + excess), expected, 1e-15 * expected);
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

TEST(DoubleMath, ArgumentIsAtan2WithinAFewUlpsInEveryQuadrant) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-30, 30);
  std::uniform_real_distribution<double> sign(-1, 1);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::copysign(std::pow(10.0, exponent(random)), sign(random));
    const double y = std::copysign(std::pow(10.0, exponent(random)), sign(random));
    const double expected = std::atan2(y, x);
    EXPECT_NEAR(argument({x, y}), expected, 4 * std::numeric_limits<double>::epsilon() *
                                                std::max(std::fabs(expected), 1e-300))
        << x << " " << y;
  }
  // The axes and the origin.
  EXPECT_EQ(argument({1, 0}), 0);
  EXPECT_EQ(argument({0, 0}), 0);
  EXPECT_DOUBLE_EQ(argument({0, 2}), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(argument({0, -2}), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(argument({-3, 0}), std::numbers::pi);
  EXPECT_TRUE(std::isnan(argument({std::nan(""), 1})));
}

}  // namespace
}  // namespace zeld
