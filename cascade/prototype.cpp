#include "cascade/prototype.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <unsupported/Eigen/Polynomials>

#include "arithmetic/double_math.h"

namespace zeld {
namespace {

constexpr double kPi = std::numbers::pi;

// The angle of the k-th pole (k from 1) of the upper half plane.
double pole_angle(int k, int order) {
  return (2 * k - 1) * kPi / (2 * order);
}

// The pole on the real axis of an odd order lies there exactly.
std::complex<double> on_axis(int k, int order, std::complex<double> p) {
  return 2 * k - 1 == order ? std::complex<double>(p.real(), 0) : p;
}

std::vector<std::complex<double>> butterworth_poles(int order) {
  std::vector<std::complex<double>> poles;
  for (int k = 1; k <= (order + 1) / 2; ++k) {
    const double theta = pole_angle(k, order);
    poles.push_back(on_axis(k, order, {-std::sin(theta), std::cos(theta)}));
  }
  return poles;
}

double chebyshev_epsilon(double ripple_db) {
  return std::sqrt(std::pow(10.0, ripple_db / 10) - 1);
}

std::vector<std::complex<double>> chebyshev_poles(int order, double ripple_db) {
  const double a = std::asinh(1 / chebyshev_epsilon(ripple_db)) / order;
  std::vector<std::complex<double>> poles;
  for (int k = 1; k <= (order + 1) / 2; ++k) {
    const double theta = pole_angle(k, order);
    poles.push_back(
        on_axis(k, order, {-std::sinh(a) * std::sin(theta), std::cosh(a) * std::cos(theta)}));
  }
  return poles;
}

// |H(jw)|^2 of the all-pole low-pass with the poles `upper` (and their
// conjugates), 1 at DC.
double power_gain(const std::vector<std::complex<double>>& upper, double w) {
  const std::complex<double> s(0, w);
  double gain = 1;
  for (const std::complex<double>& p : upper) {
    double term = std::norm(p) / std::norm(s - p);
    if (p.imag() != 0) term *= std::norm(p) / std::norm(s - std::conj(p));
    gain *= term;
  }
  return gain;
}

// The reverse Bessel polynomial theta_n(s) = sum a_k s^k with
// a_k = (2n - k)! / (2^(n - k) k! (n - k)!), its coefficients from a_0 up.
Eigen::VectorXd reverse_bessel(int order) {
  Eigen::VectorXd a(order + 1);
  a[order] = 1;
  // a_(k-1) / a_k = k (2n - k + 1) / (2 (n - k + 1))
  for (int k = order; k >= 1; --k) {
    a[k - 1] = a[k] * k * (2 * order - k + 1) / (2.0 * (order - k + 1));
  }
  return a;
}

// A root of the polynomial refined by Newton's method.
std::complex<double> polished(const Eigen::VectorXd& a, std::complex<double> root) {
  for (int step = 0; step < 4; ++step) {
    std::complex<double> value = 0;
    std::complex<double> slope = 0;
    for (Eigen::Index k = a.size() - 1; k >= 0; --k) {
      slope = slope * root + value;
      value = value * root + a[k];
    }
    if (slope == std::complex<double>(0)) break;
    root -= quotient(value, slope);
  }
  return root;
}

std::vector<std::complex<double>> bessel_poles(int order) {
  const Eigen::VectorXd a = reverse_bessel(order);
  Eigen::PolynomialSolver<double, Eigen::Dynamic> solver;
  solver.compute(a);
  std::vector<std::complex<double>> poles;
  for (const std::complex<double>& root : solver.roots()) {
    if (root.imag() < 0) continue;  // the conjugate of a pole kept
    std::complex<double> p = polished(a, root);
    if (root.imag() == 0 || std::fabs(p.imag()) < 1e-12 * magnitude(p)) p = {p.real(), 0};
    poles.push_back(p);
  }
  // The delay-normalised poles scaled so that the -3 dB point is at 1 rad/s:
  // |H|^2 falls monotonically, so bisection on log w finds where it is 1/2.
  double low = 1e-3;
  double high = 1e3;
  for (int step = 0; step < 200 && high / low > 1 + 1e-15; ++step) {
    const double middle = std::sqrt(low * high);
    (power_gain(poles, middle) > 0.5 ? low : high) = middle;
  }
  const double w_3db = std::sqrt(low * high);
  for (std::complex<double>& p : poles) p /= w_3db;
  return poles;
}

double pair_q(const std::complex<double>& p) {
  return magnitude(p) / (-2 * p.real());
}

}  // namespace

std::vector<std::complex<double>> prototype_poles(Alignment alignment, int order,
                                                  double ripple_db) {
  assert(order >= kLowestOrder && order <= kHighestOrder);
  switch (alignment) {
    case Alignment::Butterworth:
      return butterworth_poles(order);
    case Alignment::Chebyshev:
      return chebyshev_poles(order, ripple_db);
    case Alignment::Bessel:
      return bessel_poles(order);
    case Alignment::Classic:
      break;
  }
  assert(false && "the classic design has no prototype of its own");
  return {};
}

double chebyshev_3db_ratio(int order, double ripple_db) {
  const double epsilon = chebyshev_epsilon(ripple_db);
  // |H|^2 = g / (1 + e^2 T_n(w)^2) with T_n(0)^2 = 1 (even n) or 0 (odd n):
  // half the DC value where T_n(w) = sqrt(1 + 2 e^2) / e or 1 / e.
  const double t = order % 2 == 0 ? std::sqrt(1 + 2 * epsilon * epsilon) / epsilon : 1 / epsilon;
  return std::cosh(inverse_cosh(t) / order);
}

std::vector<CascadeStage> prototype_stages(Alignment alignment, FilterType type, int order,
                                           double ripple_db, double cutoff_hz) {
  std::vector<CascadeStage> stages;
  for (const std::complex<double>& p : prototype_poles(alignment, order, ripple_db)) {
    CascadeStage stage;
    stage.type = type;
    // A high-pass pole is 1/p: the same Q, the reciprocal natural frequency.
    const double w0 = type == FilterType::Lowpass ? magnitude(p) : 1 / magnitude(p);
    stage.f0_hz = cutoff_hz * w0;
    if (p.imag() == 0) {
      stage.kind = SectionKind::Real;
    } else {
      stage.kind = SectionKind::Pair;
      stage.q = pair_q(p);
    }
    stages.push_back(stage);
  }
  std::stable_sort(stages.begin(), stages.end(), [](const CascadeStage& a, const CascadeStage& b) {
    return a.q.value_or(0) < b.q.value_or(0);
  });
  for (std::size_t i = 0; i < stages.size(); ++i) stages[i].number = static_cast<int>(i) + 1;
  return stages;
}

double section_loss(SectionKind kind, FilterType type, double f0_hz, double q, double f_hz) {
  if (kind == SectionKind::Flat) return 1;
  // x = f / f0 for a low-pass, f0 / f for the mirrored high-pass.
  const double x = type == FilterType::Lowpass ? f_hz / f0_hz : f0_hz / f_hz;
  const double x2 = x * x;
  return kind == SectionKind::Real ? 1 + x2 : (1 - x2) * (1 - x2) + x2 / (q * q);
}

double stages_gain_db(const std::vector<CascadeStage>& stages, double f_hz) {
  double power = 1;
  for (const CascadeStage& stage : stages) {
    power /= section_loss(stage.kind, stage.type, stage.f0_hz, stage.q.value_or(0), f_hz);
  }
  return 10 * std::log10(power);
}

double prototype_3db_hz(Alignment alignment, FilterType type, int order, double ripple_db,
                        double cutoff_hz) {
  if (alignment != Alignment::Chebyshev) return cutoff_hz;
  const double ratio = chebyshev_3db_ratio(order, ripple_db);
  return type == FilterType::Lowpass ? cutoff_hz * ratio : cutoff_hz / ratio;
}

}  // namespace zeld
