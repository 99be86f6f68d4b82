// The yield against a mask: its interval, its sampling (the spread's), and
// its count against an independent check of the same circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "cascade/prototype.h"
#include "tests/analysis/cascade_fixture.h"
#include "tests/analysis/classic_values_fixture.h"
#include "tolerance/yield_mask.h"

namespace zeld {
namespace {

using testing::second_order_values;

TEST(Yield, WilsonIntervalOfKnownShares) {
  const YieldFigures eight = wilson_yield(8, 10);
  EXPECT_DOUBLE_EQ(eight.fraction, 0.8);
  EXPECT_NEAR(eight.ci95_low, 0.4902, 1e-4);
  EXPECT_NEAR(eight.ci95_high, 0.9433, 1e-4);
  // All passed: the interval closes at 1 and opens below it.
  const YieldFigures all = wilson_yield(100, 100);
  EXPECT_DOUBLE_EQ(all.ci95_high, 1);
  EXPECT_NEAR(all.ci95_low, 0.963, 1e-3);
  EXPECT_DOUBLE_EQ(wilson_yield(0, 50).ci95_low, 0);
}

TEST(Yield, MaskLimitsAreReadAndChecked) {
  const MaskLimit limit = mask_limit_of("800:1.5", "--pass");
  EXPECT_EQ(limit.hz, 800);
  EXPECT_EQ(limit.db, 1.5);
  for (const char* bad : {"800", "800:", ":3", "-1:3", "800:0", "a:b", "800:3:4"}) {
    EXPECT_THROW(mask_limit_of(bad, "--pass"), AnalysisError) << bad;
  }
  Mask mask;
  EXPECT_THROW(check_mask(mask, 1000), AnalysisError);  // nothing to meet
  mask.pass = MaskLimit{5, 1};                          // below a hundredth of 1 kHz
  EXPECT_THROW(check_mask(mask, 1000), AnalysisError);
  mask.type = FilterType::Highpass;  // mirrored: 5 Hz is inside the band
  EXPECT_NO_THROW(check_mask(mask, 1000));
}

// The ideal 1 dB Chebyshev responses of orders 4 (DC at the trough: its peaks
// stand 1 dB above the passband gain) and 5 (DC on a peak: its troughs 1 dB
// below), low- and high-pass: a pass band within a shade more than the
// ripple holds, within a shade less fails, through every peak and trough,
// however few of them a sparse check would see.
TEST(Yield, TheMaskSeesEveryPeakAndTroughOfBothTypes) {
  for (const FilterType type : {FilterType::Lowpass, FilterType::Highpass}) {
    for (const int order : {4, 5}) {
      const double cutoff = 1000;
      const auto stages = prototype_stages(Alignment::Chebyshev, type, order, 1.0, cutoff);
      testing::CascadeBuilder builder(type);
      for (std::size_t k = 0; k < stages.size(); ++k) {
        const bool pair = stages[k].kind == SectionKind::Pair;
        const bool low = type == FilterType::Lowpass;
        const testing::Shape shape =
            pair ? (low ? testing::Shape::SallenKeyLowpass : testing::Shape::SallenKeyHighpass)
                 : (low ? testing::Shape::RealLowpass : testing::Shape::RealHighpass);
        builder.add({shape, stages[k].f0_hz, stages[k].q.value_or(0)}, k + 1 == stages.size());
      }
      const AcResponse response(make_circuit(builder.build(cutoff), ValueSet::Ideal));
      // The band's edge a hair inside the passband edge, where the gain is
      // the ripple down.
      const double edge = type == FilterType::Lowpass ? cutoff * 0.999 : cutoff / 0.999;
      Mask mask;
      mask.type = type;
      mask.pass = MaskLimit{edge, 1.001};
      EXPECT_TRUE(meets_mask(response, mask, cutoff)) << order << " " << static_cast<int>(type);
      mask.pass = MaskLimit{edge, 0.95};
      EXPECT_FALSE(meets_mask(response, mask, cutoff)) << order << " " << static_cast<int>(type);
    }
  }
}

TEST(Yield, MaskOfAFirstOrderPoleHoldsWhereTheClosedFormSaysSo) {
  // |H| = 1/sqrt(1 + (f/fp)^2): 1 dB down at fp sqrt(10^0.1 - 1), 20 dB at
  // fp sqrt(99).
  ClassicValues v;
  v.r = {0, 1e3, 1e3};
  v.c = {0, 100e-9};
  const AcResponse response(classic_circuit(FilterOrder::First, v));
  const double fp = 1 / (2 * std::numbers::pi * 1e3 * 100e-9);
  const double one_db = fp * std::sqrt(std::pow(10, 0.1) - 1);
  const double twenty_db = fp * std::sqrt(99.0);
  Mask mask;
  mask.pass = MaskLimit{one_db * 0.999, 1};
  EXPECT_TRUE(meets_mask(response, mask, fp));
  mask.pass = MaskLimit{one_db * 1.001, 1};
  EXPECT_FALSE(meets_mask(response, mask, fp));
  mask.pass.reset();
  mask.stop = MaskLimit{twenty_db * 1.001, 20};
  EXPECT_TRUE(meets_mask(response, mask, fp));
  mask.stop = MaskLimit{twenty_db * 0.999, 20};
  EXPECT_FALSE(meets_mask(response, mask, fp));
}

// The same circuits as the spread draws, checked here on a fine grid.
int independent_count(const Circuit& circuit, const SpreadRequest& spread, const Mask& mask,
                      double cutoff_hz) {
  int passed = 0;
  AcResponse response(circuit);
  for (const std::vector<double>& values : spread_sample_values(circuit, spread, spread.samples)) {
    response.set_values(values);
    const double dc = 20 * std::log10(response.passband_gain());
    bool ok = true;
    for (int k = 0; k <= 500 && ok; ++k) {
      const double f = cutoff_hz / 100 * std::pow(mask.pass->hz / (cutoff_hz / 100), k / 500.0);
      ok = std::fabs(response.gain_db(f) - dc) <= mask.pass->db;
    }
    for (int k = 0; k <= 500 && ok; ++k) {
      const double f = mask.stop->hz * std::pow(100.0, k / 500.0);
      ok = response.gain_db(f) <= dc - mask.stop->db;
    }
    passed += ok;
  }
  return passed;
}

TEST(Yield, CountsTheSpreadsCircuitsThatMeetTheMask) {
  const Circuit circuit = classic_circuit(FilterOrder::Second, second_order_values());
  Mask mask;
  mask.pass = MaskLimit{650, 0.85};  // the nominal parts: -0.79 dB there
  mask.stop = MaskLimit{3000, 19};   // and -20.3 dB there
  YieldRequest request;
  request.samples = 3000;
  request.seed = 5;
  request.tolerance_pct = class_tolerances(circuit, 5, 5);
  const YieldFigures yield = compute_yield(circuit, {}, 1000, mask, request);
  SpreadRequest spread;
  spread.samples = request.samples;
  spread.seed = request.seed;
  spread.resistor_tolerance_pct = 5;
  spread.capacitor_tolerance_pct = 5;
  const int expected = independent_count(circuit, spread, mask, 1000);
  EXPECT_GT(expected, 300);  // the mask cuts through the samples
  EXPECT_LT(expected, 2700);
  // Only a sample within the grid's step of a limit may be judged apart.
  EXPECT_NEAR(yield.passed, expected, 3);
  EXPECT_LE(yield.ci95_low, yield.fraction);
  EXPECT_GE(yield.ci95_high, yield.fraction);
  // The threads share the work, not the figures.
  request.threads = 1;
  EXPECT_EQ(compute_yield(circuit, {}, 1000, mask, request).passed, yield.passed);
  request.threads = 5;
  EXPECT_EQ(compute_yield(circuit, {}, 1000, mask, request).passed, yield.passed);
}

TEST(Yield, NormalDrawsHaveTheToleranceAsThreeSigma) {
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-13);
  EXPECT_NEAR(normal_quantile(1e-10), -6.361340902404056, 1e-11);
  EXPECT_EQ(normal_quantile(0.5), 0);
  ClassicValues v;
  v.r = {0, 1e3, 1e3};
  v.c = {0, 100e-9};
  SpreadRequest spread;
  spread.samples = 20000;
  spread.resistor_tolerance_pct = 3;
  spread.distribution = Distribution::Normal;
  double sum = 0;
  double square = 0;
  for (const std::vector<double>& s :
       spread_sample_values(classic_circuit(FilterOrder::First, v), spread, spread.samples)) {
    const double d = s[0] / 1e3 - 1;  // R1
    sum += d;
    square += d * d;
  }
  const double n = spread.samples;
  EXPECT_NEAR(sum / n, 0, 3 * 0.01 / std::sqrt(n));
  EXPECT_NEAR(std::sqrt(square / n), 0.01, 0.0003);  // 3 % as three sigma
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// The spread's own pass counts the same samples meeting the mask as the
// yield's pass does: the analysis counts the yield there.
TEST(Yield, TheSpreadsPassCountsWhatTheYieldsPassCounts) {
  const auto stages = prototype_stages(Alignment::Chebyshev, FilterType::Highpass, 4, 0.5, 1000);
  testing::CascadeBuilder builder(FilterType::Highpass);
  for (std::size_t k = 0; k < stages.size(); ++k) {
    builder.add({testing::Shape::SallenKeyHighpass, stages[k].f0_hz, *stages[k].q},
                k + 1 == stages.size());
  }
  const Circuit circuit = make_circuit(builder.build(1000), ValueSet::Ideal);
  Mask mask;
  mask.type = FilterType::Highpass;
  mask.pass = MaskLimit{1100, 0.8};
  mask.stop = MaskLimit{400, 30};
  SpreadRequest spread;
  spread.samples = 3000;
  spread.seed = 11;
  spread.resistor_tolerance_pct = 1;
  spread.capacitor_tolerance_pct = 2;
  const SpreadFigures figures = compute_spread(
      circuit, {}, 1000, spread,
      [&](const AcResponse& response) { return meets_mask(response, mask, 1000); });
  YieldRequest request;
  request.samples = spread.samples;
  request.seed = spread.seed;
  request.tolerance_pct = class_tolerances(circuit, 1, 2);
  const YieldFigures yield = compute_yield(circuit, {}, 1000, mask, request);
  ASSERT_TRUE(figures.checked_passed);
  EXPECT_EQ(*figures.checked_passed, yield.passed);
  EXPECT_GT(yield.passed, 0);
  EXPECT_LT(yield.passed, spread.samples);  // a mask that some samples miss
}

}  // namespace
}  // namespace zeld
