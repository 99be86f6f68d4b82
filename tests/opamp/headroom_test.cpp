// Headroom at every op-amp: each output's peak gain from the input, and the
// input that the first to clip allows.
#include "opamp/headroom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "checks/design_warnings.h"
#include "tests/analysis/cascade_fixture.h"

namespace zeld {
namespace {

using testing::CascadeBuilder;
using testing::Shape;

Circuit circuit_of(std::vector<testing::StageTarget> targets) {
  CascadeBuilder builder(FilterType::Lowpass);
  for (std::size_t i = 0; i < targets.size(); ++i) builder.add(targets[i], i + 1 == targets.size());
  return make_circuit(builder.build(1000), ValueSet::Chosen);
}

// A unity-gain low-pass pair peaks Q / sqrt(1 - 1/(4 Q^2)) at
// f0 sqrt(1 - 1/(2 Q^2)).
double pair_peak(double q) {
  return q / std::sqrt(1 - 1 / (4 * q * q));
}

TEST(Headroom, AHighQStageAheadOfTheOutputClipsFirst) {
  const double q = 5;
  // The pair first, a real pole well below it after: the output peaks far
  // less than the inner op-amp does.
  const Circuit circuit = circuit_of({{Shape::SallenKeyLowpass, 1000, q}, {Shape::RealLowpass, 200}});
  const Headroom found = headroom(circuit, OpAmpModel{}, 20, 1000);
  ASSERT_EQ(found.opamps.size(), 2u);
  EXPECT_NEAR(found.opamps[0].gain / pair_peak(q), 1, 1e-9);
  EXPECT_NEAR(found.opamps[0].at_hz / (1000 * std::sqrt(1 - 1 / (2 * q * q))), 1, 1e-5);
  EXPECT_EQ(found.limited_by, found.opamps[0].opamp);
  EXPECT_NEAR(found.input_vpp, 20 / pair_peak(q), 1e-9);
  EXPECT_TRUE(found.inner_limits());
  EXPECT_GT(found.output_input_vpp, 2 * found.input_vpp);
  std::vector<DesignWarning> warnings;
  add_headroom_warning(found, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].code, "internal-clipping");
  EXPECT_EQ(warnings[0].part, found.opamps[0].opamp);
  // In the usual order, the high Q last, the output is what clips: no
  // warning.
  const Headroom usual =
      headroom(circuit_of({{Shape::RealLowpass, 200}, {Shape::SallenKeyLowpass, 1000, q}}),
               OpAmpModel{}, 20, 1000);
  EXPECT_FALSE(usual.inner_limits());
  EXPECT_NEAR(usual.input_vpp, usual.output_input_vpp, 1e-12);
  warnings.clear();
  add_headroom_warning(usual, warnings);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace zeld
