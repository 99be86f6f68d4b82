#include "arithmetic/double_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zeld {

namespace {

// sqrt(x^2 + y^2) for x >= y > 0 neither huge nor tiny: the rounded root
// corrected by one step whose terms are exact or nearly so (Borges, "An
// improved algorithm for hypot(a, b)", 2019, without fused multiply-adds).
double corrected_root(double x, double y) {
  double h = std::sqrt(x * x + y * y);
  double t1;
  double t2;
  if (h <= 2 * y) {
    const double delta = h - y;
    t1 = x * (2 * delta - x);
    t2 = (delta - 2 * (x - y)) * delta;
  } else {
    const double delta = h - x;
    t1 = 2 * delta * (x - 2 * y);
    t2 = (4 * delta - y) * y + delta * delta;
  }
  h -= (t1 + t2) / (2 * h);
  return h;
}

}  // namespace

double magnitude(std::complex<double> z) {
  const double a = std::fabs(z.real());
  const double b = std::fabs(z.imag());
  if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  const double x = std::max(a, b);
  const double y = std::min(a, b);
  // Beyond the reach of the smaller part's square the larger part is the
  // answer; far from 1 both are scaled by a power of two (exactly) first.
  constexpr double kScale = 0x1p-600;
  constexpr double kNegligible = 0x1p-54;
  if (x > 0x1p511) {
    if (y <= x * kNegligible) return x + y;
    return corrected_root(x * kScale, y * kScale) / kScale;
  }
  if (y < 0x1p-511) {
    if (x >= y / kNegligible) return x + y;
    return corrected_root(x / kScale, y / kScale) * kScale;
  }
  if (y <= x * kNegligible) return x + y;
  return corrected_root(x, y);
}

std::complex<double> quotient(std::complex<double> a, std::complex<double> b) {
  const double c = b.real();
  const double d = b.imag();
  if (std::fabs(c) < std::fabs(d)) {
    const double ratio = c / d;
    const double denominator = c * ratio + d;
    return {(a.real() * ratio + a.imag()) / denominator,
            (a.imag() * ratio - a.real()) / denominator};
  }
  const double ratio = d / c;
  const double denominator = d * ratio + c;
  return {(a.imag() * ratio + a.real()) / denominator, (a.imag() - a.real() * ratio) / denominator};
}

double inverse_cosh(double x) {
  if (!(x >= 1)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(x)) return x;
  // log(x + sqrt(x^2 - 1)) in the form that keeps its digits in each range:
  // for large x the root is x itself; above 2, 2x less the small rest; near
  // 1, log1p of what x exceeds 1 by.
  if (x > 0x1p28) return std::log(x) + std::numbers::ln2;
  if (x > 2) return std::log(2 * x - 1 / (x + std::sqrt(x * x - 1)));
  const double excess = x - 1;
  return std::log1p(excess + std::sqrt(2 * excess + excess * excess));
}

namespace {

// atan(t) for 0 <= t <= 1: halved while above 1/8 (atan t = 2 atan(t / (1 +
// sqrt(1 + t^2))), three times at most), then t - t^3/3 + ... to t^33/33.
double arc_tangent(double t) {
  double scale = 1;
  while (t > 1.0 / 8) {
    t = t / (1 + std::sqrt(1 + t * t));
    scale *= 2;
  }
  const double t2 = t * t;
  double sum = 0;
  for (int k = 33; k >= 1; k -= 2) sum = sum * t2 + (((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / k;
  return scale * t * sum;
}

}  // namespace

double argument(std::complex<double> z) {
  const double x = z.real();
  const double y = z.imag();
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0 && y == 0) return 0;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  // The angle from the nearer axis: atan of a ratio at most 1.
  double angle = ay <= ax ? arc_tangent(ay / ax) : std::numbers::pi / 2 - arc_tangent(ax / ay);
  if (x < 0) angle = std::numbers::pi - angle;
  return y < 0 ? -angle : angle;
}

}  // namespace zeld
