// Brent's method for a root of a function of one variable.
#pragma once

#include <cmath>
#include <limits>

namespace zeld {

// A root of g in [a, b], where g(a) and g(b) differ in sign, to an absolute
// tolerance `tolerance` in the argument, or until |g| <= `residual`.
template <typename Function>
double brent_root(Function g, double a, double b, double ga, double gb, double tolerance,
                  double residual) {
  double c = a;
  double gc = ga;
  double d = b - a;
  double e = d;
  for (int iteration = 0; iteration < 200; ++iteration) {
    if ((gb > 0) == (gc > 0)) {
      c = a;
      gc = ga;
      d = e = b - a;
    }
    if (std::fabs(gc) < std::fabs(gb)) {
      a = b;
      b = c;
      c = a;
      ga = gb;
      gb = gc;
      gc = ga;
    }
    const double tol = 2 * std::numeric_limits<double>::epsilon() * std::fabs(b) + tolerance / 2;
    const double half = (c - b) / 2;
    if (std::fabs(half) <= tol || std::fabs(gb) <= residual) return b;
    if (std::fabs(e) >= tol && std::fabs(ga) > std::fabs(gb)) {
      const double s = gb / ga;
      double p;
      double q;
      if (a == c) {  // secant
        p = 2 * half * s;
        q = 1 - s;
      } else {  // inverse quadratic interpolation
        const double r = gb / gc;
        const double t = ga / gc;
        p = s * (2 * half * t * (t - r) - (b - a) * (r - 1));
        q = (t - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2 * p < std::fmin(3 * half * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = half;
        e = d;
      }
    } else {
      d = half;
      e = d;
    }
    a = b;
    ga = gb;
    b += std::fabs(d) > tol ? d : (half > 0 ? tol : -tol);
    gb = g(b);
  }
  return b;
}

}  // namespace zeld
