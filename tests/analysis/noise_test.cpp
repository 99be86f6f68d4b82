// The noise at the output against closed forms: a resistor's 4 k T R through
// the RC it sits in, the op-amp's voltage noise through a follower, its
// current noise through the impedances at its inputs.
#include "analysis/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/analysis/cascade_fixture.h"

namespace zeld {
namespace {

using testing::CascadeBuilder;
using testing::Shape;

constexpr double kTwoPi = 2 * std::numbers::pi;

// A first-order low-pass: R (10 kohm) to the + input, C to ground, a
// follower whose feedback resistor is R too.
Circuit first_order(double f0) {
  CascadeBuilder builder(FilterType::Lowpass);
  builder.add({Shape::RealLowpass, f0}, true);
  return make_circuit(builder.build(f0), ValueSet::Chosen);
}

TEST(Noise, EachSourceReachesTheOutputAsItsClosedFormSays) {
  const double f0 = 1000;
  const double r = 1e4;
  const Circuit circuit = first_order(f0);
  NoiseSources sources;
  sources.temperature_c = 27;
  sources.opamp_en_v = 10e-9;
  sources.opamp_in_a = 1e-12;
  const double four_kt_r = 4 * kBoltzmann * (27 + 273.15) * r;
  for (const double f : {10.0, 1000.0, 30000.0}) {
    std::vector<double> squares;
    std::vector<std::string> names;
    const double density = output_noise_density(circuit, OpAmpModel{}, sources, f, &squares, &names);
    const double x = f / f0;
    const double rc = 1 / (1 + x * x);  // |1/(1 + j w R C)|^2
    ASSERT_EQ(names.size(), 5u);        // R1, R2 (the feedback), IC1 en, in+, in-
    EXPECT_EQ(names[0], "R1");
    EXPECT_NEAR(squares[0] / (four_kt_r * rc), 1, 1e-9) << f;
    // The feedback resistor's noise current has nowhere to go but through
    // itself (the op-amp holds n at p): its 4 k T R reaches the output whole.
    EXPECT_NEAR(squares[1] / four_kt_r, 1, 1e-9) << f;
    EXPECT_NEAR(squares[2] / (sources.opamp_en_v * sources.opamp_en_v), 1, 1e-9) << f;
    // in+ through R || C to ground; in- through the feedback resistor.
    EXPECT_NEAR(squares[3] / (sources.opamp_in_a * sources.opamp_in_a * r * r * rc), 1, 1e-9) << f;
    EXPECT_NEAR(squares[4] / (sources.opamp_in_a * sources.opamp_in_a * r * r), 1, 1e-9) << f;
    double sum = 0;
    for (const double square : squares) sum += square;
    EXPECT_NEAR(density * density / sum, 1, 1e-12);
  }
  // Over a band: 4 k T R f0 (atan(f2/f0) - atan(f1/f0)) of the input
  // resistor, 4 k T R (f2 - f1) of the feedback one.
  NoiseSources resistor_only;
  resistor_only.temperature_c = 27;
  const NoiseFigures band = noise_figures(circuit, OpAmpModel{}, resistor_only, 10, 10000);
  const double r1 = four_kt_r * f0 * (std::atan(10.0) - std::atan(0.01));
  const double r2 = four_kt_r * (10000 - 10);
  EXPECT_NEAR(band.output_rms_v / std::sqrt(r1 + r2), 1, 1e-4);
  ASSERT_EQ(band.contributions.size(), 2u);
  EXPECT_EQ(band.contributions[0].source, "R2");  // largest first
  EXPECT_NEAR(band.contributions[1].rms_v / std::sqrt(r1), 1, 1e-4);
  EXPECT_NEAR(band.input_rms_v, band.output_rms_v, 1e-15);  // unity gain
  (void)kTwoPi;
}

}  // namespace
}  // namespace zeld
