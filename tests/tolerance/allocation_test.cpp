// The allocation against every assignment of a small circuit tried in turn.
#include "tolerance/allocation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "cascade/prototype.h"
#include "tests/analysis/cascade_fixture.h"

namespace zeld {
namespace {

struct Fixture {
  Circuit circuit;
  Mask mask;
  YieldRequest request;
};

// A first-order pole at 1591.5 Hz that must lose at most 1.6 dB up to
// 1 kHz: the RC product may rise by 6 % at most. R2 does not matter.
Fixture first_order_fixture() {
  ClassicValues v;
  v.r = {0, 1e3, 1e3};
  v.c = {0, 100e-9};
  Fixture f{classic_circuit(FilterOrder::First, v), {}, {}};
  f.mask.pass = MaskLimit{1000, 1.6};
  f.request.samples = 2000;
  f.request.seed = 3;
  return f;
}

TEST(Allocation, FindsTheCheapestAssignmentThatReachesTheTarget) {
  const Fixture f = first_order_fixture();
  const double cutoff = 1591.5;
  for (const double target : {0.9, 0.99}) {
    const Allocation allocation =
        allocate_tolerances(f.circuit, {}, cutoff, f.mask, f.request, target);
    // Every assignment, tried in turn.
    int cheapest = 1 << 30;
    for (const auto& r1 : kResistorClasses) {
      for (const auto& r2 : kResistorClasses) {
        for (const auto& c1 : kCapacitorClasses) {
          YieldRequest request = f.request;
          request.tolerance_pct = {r1.tolerance_pct, r2.tolerance_pct, c1.tolerance_pct};
          const YieldFigures yield = compute_yield(f.circuit, {}, cutoff, f.mask, request);
          if (yield.passed >= std::ceil(target * request.samples)) {
            cheapest = std::min(cheapest, r1.cost + r2.cost + c1.cost);
          }
        }
      }
    }
    EXPECT_EQ(allocation.cost, cheapest) << target;
    EXPECT_GE(allocation.yield.fraction, target);
    EXPECT_EQ(allocation.parts, (std::vector<std::string>{"R1", "R2", "C1"}));
    EXPECT_EQ(allocation.tolerance_pct[1], 10);  // the follower's resistor stays loose
    EXPECT_FALSE(allocation.tight[1]);
    EXPECT_TRUE(allocation.tight[0] || allocation.tight[2]);
    EXPECT_TRUE(allocation.proven_cheapest);
  }
}

// An eighth-order Butterworth low-pass of 24 parts (4^24 assignments): the
// search ends at its bounds, reaches the target, and says how far from
// proven its cost may be.
TEST(Allocation, ALargeCircuitEndsAtTheSearchsBoundsAndSaysSo) {
  const auto stages = prototype_stages(Alignment::Butterworth, FilterType::Lowpass, 8, 0, 1000);
  testing::CascadeBuilder builder(FilterType::Lowpass);
  for (std::size_t k = 0; k < stages.size(); ++k) {
    builder.add({testing::Shape::SallenKeyLowpass, stages[k].f0_hz, *stages[k].q},
                k + 1 == stages.size());
  }
  const Circuit circuit = make_circuit(builder.build(1000), ValueSet::Ideal);
  Mask mask;
  mask.pass = MaskLimit{800, 1};
  mask.stop = MaskLimit{3000, 40};
  YieldRequest request;
  request.samples = 500;
  request.seed = 5;
  const Allocation allocation = allocate_tolerances(circuit, {}, 1000, mask, request, 0.9);
  EXPECT_FALSE(allocation.proven_cheapest);
  EXPECT_GE(allocation.yield.fraction, 0.9);
  EXPECT_GT(allocation.cost_lower_bound, 0);
  EXPECT_LE(allocation.cost_lower_bound, allocation.cost);
  // Its classes reach the target on their own count.
  request.tolerance_pct = allocation.tolerance_pct;
  EXPECT_GE(compute_yield(circuit, {}, 1000, mask, request).fraction, 0.9);
}

TEST(Allocation, RefusesWhatNoClassesReach) {
  Fixture f = first_order_fixture();
  f.mask.pass = MaskLimit{1000, 1.40};  // the nominal circuit loses 1.445 dB
  EXPECT_THROW(allocate_tolerances(f.circuit, {}, 1591.5, f.mask, f.request, 0.5), AnalysisError);
  EXPECT_THROW(allocate_tolerances(f.circuit, {}, 1591.5, f.mask, f.request, 1.5), AnalysisError);
}

}  // namespace
}  // namespace zeld
