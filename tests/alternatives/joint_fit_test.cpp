#include "alternatives/joint_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zeld {
namespace {

// Random stages: each candidate's deviations and its cutoff sum.
std::vector<StageDeviations> random_stages(std::mt19937& random, std::size_t stages,
                                           std::size_t candidates, std::size_t points) {
  std::normal_distribution<double> deviation(0, 0.3);
  std::vector<StageDeviations> made(stages);
  for (StageDeviations& stage : made) {
    stage.points = points;
    for (std::size_t c = 0; c < candidates; ++c) {
      for (std::size_t p = 0; p < points; ++p) stage.at.push_back(deviation(random));
      stage.cutoff.push_back(deviation(random));
    }
  }
  return made;
}

// Every combination tried: the least worst deviation within the allowance.
std::optional<double> brute_force(const std::vector<StageDeviations>& stages, double allowance) {
  std::vector<std::size_t> picks(stages.size(), 0);
  std::optional<double> best;
  for (;;) {
    if (std::fabs(cutoff_sum_db(stages, picks)) <= allowance) {
      const double worst = worst_deviation_db(stages, picks);
      if (!best || worst < *best) best = worst;
    }
    std::size_t s = 0;
    while (s < stages.size() && ++picks[s] == stages[s].candidates()) picks[s++] = 0;
    if (s == stages.size()) return best;
  }
}

TEST(JointFit, FindsTheCombinationEveryCombinationTriedFinds) {
  std::mt19937 random(20270104);
  const double unbounded = std::numeric_limits<double>::infinity();
  for (int round = 0; round < 60; ++round) {
    const std::size_t stages = 1 + round % 4;
    const auto table = random_stages(random, stages, 2 + round % 6, 3 + round % 9);
    // A loose allowance, a tight one, and one no combination meets.
    for (const double allowance : {10.0, 0.1, -1.0}) {
      const auto expected = brute_force(table, allowance);
      const auto found = least_worst_deviation(table, allowance, unbounded);
      ASSERT_EQ(found.has_value(), expected.has_value()) << round << " " << allowance;
      if (!found) continue;
      EXPECT_DOUBLE_EQ(found->worst_db, *expected) << round;
      EXPECT_DOUBLE_EQ(worst_deviation_db(table, found->picks), found->worst_db);
      EXPECT_LE(std::fabs(cutoff_sum_db(table, found->picks)), allowance);
      // Bounded by what it found, nothing better is left.
      EXPECT_FALSE(least_worst_deviation(table, allowance, found->worst_db)) << round;
    }
  }
}

TEST(JointFit, DeviationsOfOppositeSignCancel) {
  // Alone each stage's best candidate is the flat one; together the two
  // that cancel win.
  std::vector<StageDeviations> table(2);
  table[0] = {2, {0.2, 0.2, 1.0, -1.0}, {0, 0}};
  table[1] = {2, {-0.2, -0.2, 0.5, 0.5}, {0, 0}};
  const auto found = least_worst_deviation(table, 1, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->picks, (std::vector<std::size_t>{0, 0}));
  EXPECT_NEAR(found->worst_db, 0, 1e-15);
}

}  // namespace
}  // namespace zeld
