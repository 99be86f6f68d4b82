/*
 * Sweeps a stage's impedance level over a logarithmic grid, sizes the stage anew at each level,
 * scores the resulting values and keeps the level of least score. Scores are in decades, so
 * resistors and capacitors compare alike. A separate measure counts decades past the usable limits
 * with neither margin nor weights, and the sweep does not use it.
 */
#include "alternatives/stage_impedance.h"

#include <cmath>
#include <limits>
#include <vector>

namespace zeld {
namespace {

// Levels tried: 24 a decade from 100 Ohm to 10 MOhm.
constexpr double kLowestLevel = 100;
constexpr int kLevelsPerDecade = 24;
constexpr int kLevelCount = 5 * kLevelsPerDecade + 1;

// A decade outside a range costs as much as this many decades off the
// preferred range's middle.
constexpr double kOutsidePreferredWeight = 10;
constexpr double kOutsideUsableWeight = 100;

// The ideal values are aimed this far inside each range, so that the
// standard values near them, and the best fit's, stay inside it.
constexpr double kRangeMargin = 1.12;

// Needs a value above zero. A lower limit of 1 kOhm becomes 1120 Ohm, so 500 Ohm gives log10(1120
// / 500), about 0.35.
double decades_outside(const ValueRange& range, double value) {
  const double lowest = range.lowest * kRangeMargin;
  const double highest = range.highest / kRangeMargin;
  if (value < lowest) return std::log10(lowest / value);
  if (value > highest) return std::log10(value / highest);
  return 0;
}

}  // namespace

double ValueRange::middle() const {
  return std::sqrt(lowest * highest);
}

double size_penalty(const StageTopology& topology, std::span<const double> values) {
  double outside = 0;
  double log_sum[2] = {0, 0};
  int count[2] = {0, 0};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (value == 0) continue;
    // NaN fails the first test too; an infinite score can't win in stage_level().
    if (!(value > 0 && std::isfinite(value))) return std::numeric_limits<double>::infinity();
    const bool capacitor = topology.parts[i].kind == PartKind::Capacitor;
    const ValueRange& range = capacitor ? kPreferredCapacitors : kPreferredResistors;
    const ValueRange& usable = capacitor ? kUsableCapacitors : kUsableResistors;
    // The terms add: both resistor ranges start at 1 kOhm, so 500 Ohm costs 0.35 * (10 + 100),
    // about 38.5.
    outside += kOutsidePreferredWeight * decades_outside(range, value) +
               kOutsideUsableWeight * decades_outside(usable, value);
    // The logs keep their sign, so 1 kOhm and 100 kOhm cancel around the 10 kOhm middle.
    log_sum[capacitor] += std::log10(value / range.middle());
    ++count[capacitor];
  }
  double off_middle = 0;
  for (int kind = 0; kind < 2; ++kind) {
    if (count[kind] > 0) off_middle += std::fabs(log_sum[kind] / count[kind]);
  }
  return outside + off_middle;
}

double decades_beyond_usable(const StageTopology& topology, std::span<const double> values) {
  double beyond = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Negative and NaN values add nothing here, whereas size_penalty() returns infinity for them.
    if (!(values[i] > 0)) continue;
    const bool capacitor = topology.parts[i].kind == PartKind::Capacitor;
    const ValueRange& usable = capacitor ? kUsableCapacitors : kUsableResistors;
    if (values[i] < usable.lowest) beyond += std::log10(usable.lowest / values[i]);
    if (values[i] > usable.highest) beyond += std::log10(values[i] / usable.highest);
  }
  return beyond;
}

void size_for_preferred_values(const StageTopology& topology, const StageGoal& goal,
                               const ValueLadder& series, std::span<double> values) {
  topology.size_from_series(goal, stage_level(topology, goal, series), series, values);
}

double stage_level(const StageTopology& topology, const StageGoal& goal,
                   const ValueLadder& series) {
  std::vector<double> values(topology.parts.size(), 0.0);
  double best_level = kLowestLevel;
  double best = std::numeric_limits<double>::infinity();
  for (int step = 0; step < kLevelCount; ++step) {
    const double level = kLowestLevel * std::pow(10.0, static_cast<double>(step) / kLevelsPerDecade);
    // Rounding the capacitors shifts the resistors, so the score is taken after both steps.
    topology.size_from_series(goal, level, series, values);
    const double penalty = size_penalty(topology, values);
    // On a tie the lower level stays; if every score is infinite, the result is kLowestLevel.
    if (penalty < best) {
      best = penalty;
      best_level = level;
    }
  }
  return best_level;
}

}  // namespace zeld
