// The circuit in time against the closed forms of first- and second-order
// sections: group delay, the step response's figures, the impulse's peak.
#include "analysis/time_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/circuit.h"
#include "tests/analysis/cascade_fixture.h"

namespace zeld {
namespace {

using testing::CascadeBuilder;
using testing::Shape;

constexpr double kTwoPi = 2 * std::numbers::pi;

AcResponse response_of(FilterType type, std::vector<testing::StageTarget> targets,
                       const OpAmpModel& model = {}) {
  CascadeBuilder builder(type);
  for (std::size_t i = 0; i < targets.size(); ++i) builder.add(targets[i], i + 1 == targets.size());
  return AcResponse(make_circuit(builder.build(1000), ValueSet::Chosen), model);
}

// A second-order low-pass's unit step: 1 - e^(-zeta w t) (cos wd t + zeta
// w / wd sin wd t).
double pair_step(double w0, double q, double t) {
  const double zeta = 1 / (2 * q);
  const double wd = w0 * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

TEST(TimeResponse, AFirstOrderLowPassRisesAndSettlesAsItsTimeConstantSays) {
  const double f0 = 1000;
  const double tau = 1 / (kTwoPi * f0);
  const AcResponse response = response_of(FilterType::Lowpass, {{Shape::RealLowpass, f0}});
  const TimeFigures figures = time_figures(response);
  EXPECT_NEAR(figures.step.final, 1, 1e-12);
  EXPECT_NEAR(figures.step.initial, 0, 1e-12);
  EXPECT_NEAR(*figures.step.rise_s / (tau * std::log(9.0)), 1, 1e-9);
  EXPECT_NEAR(figures.step.settling_1pct_s / (tau * std::log(100.0)), 1, 1e-9);
  EXPECT_NEAR(figures.step.settling_01pct_s / (tau * std::log(1000.0)), 1, 1e-9);
  EXPECT_NEAR(figures.step.overshoot_pct, 0, 1e-9);
  // Its impulse response, e^(-t/tau)/tau, is largest at once.
  EXPECT_NEAR(figures.impulse.peak * tau, 1, 1e-9);
  EXPECT_NEAR(figures.impulse.peak_s, 0, 1e-12);
  // Group delay tau / (1 + (w tau)^2).
  for (const double f : {10.0, 1000.0, 5000.0}) {
    const double wt = kTwoPi * f * tau;
    EXPECT_NEAR(group_delay_s(response, f) / (tau / (1 + wt * wt)), 1, 1e-8) << f;
  }
}

TEST(TimeResponse, SecondOrderPairsOvershootAndSettleAsTheirClosedForm) {
  for (const double q : {0.5412, 0.7071, 1.3066, 5.0, 18.0}) {
    const double f0 = 2000;
    const double w0 = kTwoPi * f0;
    const AcResponse response =
        response_of(FilterType::Lowpass, {{Shape::SallenKeyLowpass, f0, q}});
    const TimeFigures figures = time_figures(response);
    const double zeta = 1 / (2 * q);
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    // Overshoot exp(-pi zeta / sqrt(1 - zeta^2)) at the first peak, pi / wd.
    EXPECT_NEAR(figures.step.overshoot_pct / (100 * std::exp(-std::numbers::pi * zeta /
                                                            std::sqrt(1 - zeta * zeta))),
                1, 1e-6)
        << q;
    EXPECT_NEAR(figures.step.peak_s * wd / std::numbers::pi, 1, 1e-6) << q;
    // Settling: after it the closed form stays within the band, just before
    // it does not.
    for (const auto& [band, settled] : {std::pair{0.01, figures.step.settling_1pct_s},
                                        std::pair{0.001, figures.step.settling_01pct_s}}) {
      EXPECT_NEAR(std::fabs(pair_step(w0, q, settled) - 1), band, 1e-9) << q;
      double worst_after = 0;
      for (int i = 1; i <= 20000; ++i) {
        worst_after = std::max(worst_after, std::fabs(pair_step(w0, q, settled * (1 + i * 1e-4)) - 1));
      }
      EXPECT_LE(worst_after, band * (1 + 1e-9)) << q;
    }
    // Rise time against the closed form's own crossings.
    const auto crossing = [&](double level) {
      double low = 0;
      double high = std::numbers::pi / wd;
      for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (pair_step(w0, q, mid) < level ? low : high) = mid;
      }
      return low;
    };
    EXPECT_NEAR(*figures.step.rise_s / (crossing(0.9) - crossing(0.1)), 1, 1e-7) << q;
    // Group delay at DC: 1 / (Q w0).
    EXPECT_NEAR(group_delay_s(response, 0.01) * q * w0, 1, 1e-6) << q;
    // The sampled step follows the closed form.
    const std::vector<double> times{0, 1e-4, 5e-4, 2e-3};
    const std::vector<double> step = step_response(response, times);
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_NEAR(step[i], pair_step(w0, q, times[i]), 1e-9) << q << " " << times[i];
    }
  }
}

TEST(TimeResponse, AHighPassStartsAtItsGainAndSettlesAtZero) {
  const AcResponse response =
      response_of(FilterType::Highpass, {{Shape::SallenKeyHighpass, 1000, 0.7071}});
  const TimeFigures figures = time_figures(response);
  EXPECT_NEAR(figures.step.initial, 1, 1e-12);
  EXPECT_NEAR(figures.step.final, 0, 1e-12);
  EXPECT_FALSE(figures.step.rise_s);
  EXPECT_NEAR(figures.step.peak, 1, 1e-12);
  // Its step e^(-zeta w t) (cos wd t - zeta w / wd sin wd t) swings below
  // zero: the undershoot is the overshoot, its lowest point found densely.
  const double w0 = kTwoPi * 1000;
  const double zeta = 1 / (2 * 0.7071);
  const double wd = w0 * std::sqrt(1 - zeta * zeta);
  double lowest = 0;
  for (int i = 0; i <= 2000000; ++i) {
    const double t = i * 2e-9;
    lowest = std::min(lowest, std::exp(-zeta * w0 * t) *
                                  (std::cos(wd * t) - zeta * w0 / wd * std::sin(wd * t)));
  }
  EXPECT_NEAR(figures.step.overshoot_pct / (-100 * lowest), 1, 1e-6);
  // A chain of stages, one of them a real op-amp's: settles all the same.
  const AcResponse chain = response_of(
      FilterType::Lowpass,
      {{Shape::RealLowpass, 800}, {Shape::SallenKeyLowpass, 900, 1.2}, {Shape::MfbLowpass, 1100, 3, 2}},
      OpAmpModel{2e5, 1e6});
  const TimeFigures chained = time_figures(chain);
  EXPECT_NEAR(chained.step.final, chain.dc_gain() * (chained.step.final < 0 ? -1 : 1), 1e-9);
  EXPECT_GT(chained.step.settling_01pct_s, chained.step.settling_1pct_s);
}

}  // namespace
}  // namespace zeld
