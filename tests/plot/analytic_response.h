// Responses worked out in closed form, to plot and to check plots against:
// a first-order RC low-pass and a second-order low-pass of given f0 and Q.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "plot/response_plot.h"

namespace zeld::testing {

// H(jf) = 1 / (1 + j f/fc).
inline std::complex<double> first_order_gain(double hz, double cutoff_hz) {
  return 1.0 / std::complex<double>(1.0, hz / cutoff_hz);
}

// H(jf) = 1 / (1 - (f/f0)^2 + j f/(f0 Q)).
inline std::complex<double> second_order_gain(double hz, double f0_hz, double q) {
  const double x = hz / f0_hz;
  return 1.0 / std::complex<double>(1.0 - x * x, x / q);
}

// The frequency at which a second-order low-pass is 3 dB down:
// |H|^2 = 1/2 solved for (f/f0)^2.
inline double second_order_cutoff(double f0_hz, double q) {
  const double a = 2.0 - 1.0 / (q * q);
  return f0_hz * std::sqrt((a + std::sqrt(a * a + 4.0)) / 2.0);
}

template <typename Gain>
ResponseCurve curve_of(const std::string& name, int colour, const std::vector<double>& hz,
                       Gain gain) {
  ResponseCurve curve{name, colour, {}, {}};
  for (double f : hz) {
    const std::complex<double> h = gain(f);
    curve.magnitude_db.push_back(20.0 * std::log10(std::abs(h)));
    curve.phase_deg.push_back(std::arg(h) * 180.0 / std::numbers::pi);
  }
  return curve;
}

inline ResponseCurve first_order_curve(const std::string& name, int colour,
                                       const std::vector<double>& hz, double cutoff_hz) {
  return curve_of(name, colour, hz, [&](double f) { return first_order_gain(f, cutoff_hz); });
}

inline ResponseCurve second_order_curve(const std::string& name, int colour,
                                        const std::vector<double>& hz, double f0_hz, double q) {
  return curve_of(name, colour, hz, [&](double f) { return second_order_gain(f, f0_hz, q); });
}

// An RC low-pass at `cutoff_hz` over 10 Hz to 100 kHz, its -3 dB point
// marked.
inline ResponsePlot first_order_plot(double cutoff_hz, int points = 401) {
  ResponsePlot plot;
  plot.low_hz = 10;
  plot.high_hz = 1e5;
  plot.frequencies_hz = log_spaced_frequencies(plot.low_hz, plot.high_hz, points);
  plot.curves.push_back(first_order_curve("RC", 9, plot.frequencies_hz, cutoff_hz));
  plot.cutoff_hz = cutoff_hz;
  plot.title = "first-order low-pass";
  return plot;
}

}  // namespace zeld::testing
