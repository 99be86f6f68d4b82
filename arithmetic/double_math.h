// Functions of doubles whose results are the same bits on every machine.
//
// The C library's hypot (behind std::abs of a complex number), acosh and the
// compiler's complex division round differently from one machine to the
// next: some use fused multiply-adds, some do not. These are built from the
// operations IEEE 754 rounds exactly once (+, -, *, /, sqrt) and from log
// and log1p, so an analysis prints the same digits wherever it runs.
#pragma once

#include <complex>

namespace zeld {

// |z| within an ulp, without overflow or underflow on the way for any
// finite z.
double magnitude(std::complex<double> z);

// a / b by Smith's method; infinite or zero b give what the quotient of the
// parts does (no recovery of infinities from NaN parts).
std::complex<double> quotient(std::complex<double> a, std::complex<double> b);

// acosh(x) for x >= 1; NaN below.
double inverse_cosh(double x);

// The argument of z, in (-pi, pi] (atan2 of its parts), from the operations
// that round once alone: the tangent halved by t / (1 + sqrt(1 + t^2)) until
// it is below 1/8, then its series. Within a few ulps; 0 for 0.
double argument(std::complex<double> z);

}  // namespace zeld
