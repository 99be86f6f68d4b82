// Where the gain goes when the choice leaves it to the design
// (GainStages::Auto), and how sensitive a stage's Q is to its parts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "alternatives/cascade_best_fit.h"
#include "alternatives/cascade_design.h"

namespace zeld {
namespace {

// Placements whose response deviates this much more than the best one's
// stay in the running for the least sensitive.
constexpr double kPlacementAllowanceDb = 0.05;

}  // namespace

CascadeDesign design_cascade(int order, double cutoff_hz, double tolerance_pct,
                             const DesignChoice& choice, const ValueLadder& resistors,
                             const ValueLadder& capacitors) {
  if (choice.gain_stages != GainStages::Auto || choice.gain == 1) {
    return design_cascade_as_placed(order, cutoff_hz, tolerance_pct, choice, resistors, capacitors);
  }
  // Each placement sized (its ideal values, the nearest standard values
  // beside them); judged by its ideal values, which hold what the placement
  // itself costs (a capacitor ratio a series cannot give, say) apart from
  // the rounding the best fit then mends: the least sensitive of those whose
  // response keeps near the best one's is designed in full.
  std::vector<CascadeDesign> designs;
  std::vector<GainStages> placements;
  const auto size_placement = [&](GainStages placement) {
    DesignChoice placed = choice;
    placed.gain_stages = placement;
    placed.fit = Fit::Nearest;
    designs.push_back(
        design_cascade_as_placed(order, cutoff_hz, tolerance_pct, placed, resistors, capacitors));
    placements.push_back(placement);
  };
  for (const GainStages placement : {GainStages::Even, GainStages::First, GainStages::Last}) {
    size_placement(placement);
    if (designs.back().cascade.stages.size() == 1) break;  // one stage: one placement
  }
  const std::size_t in_the_filter = designs.size();
  size_placement(GainStages::Separate);
  std::vector<double> deviation;
  double least = std::numeric_limits<double>::infinity();
  for (const CascadeDesign& design : designs) {
    Cascade ideal = design.cascade;
    for (CascadePart& part : ideal.parts) part.chosen = part.ideal;
    deviation.push_back(worst_passband_deviation_db(ideal, choice.stopband_hz));
    least = std::min(least, deviation.back());
  }
  const double admitted = least + kPlacementAllowanceDb;
  // The least sensitive placement within the filter's stages serves unless
  // its Q moves more than kMostQSensitivity per part; then a gain stage of
  // its own, one op-amp more, where that is less sensitive.
  std::size_t best = in_the_filter;
  std::vector<double> sensitivity;
  for (const CascadeDesign& design : designs) {
    sensitivity.push_back(largest_q_sensitivity(design.cascade, ValueSet::Ideal));
  }
  for (std::size_t i = 0; i < in_the_filter; ++i) {
    if (!(deviation[i] <= admitted)) continue;
    if (best == in_the_filter || sensitivity[i] < sensitivity[best] * (1 - 1e-9)) best = i;
  }
  const std::size_t apart_index = in_the_filter;
  const bool apart_admitted = deviation[apart_index] <= admitted;
  if (best == in_the_filter ||
      (sensitivity[best] > kMostQSensitivity && apart_admitted &&
       sensitivity[apart_index] < sensitivity[best])) {
    best = apart_admitted || best == in_the_filter ? apart_index : best;
  }
  if (choice.fit == Fit::Nearest) return std::move(designs[best]);
  DesignChoice placed = choice;
  placed.gain_stages = placements[best];
  return design_cascade_as_placed(order, cutoff_hz, tolerance_pct, placed, resistors, capacitors);
}

double largest_q_sensitivity(const Cascade& cascade, ValueSet set) {
  double largest = 0;
  for (const CascadeStage& stage : cascade.stages) {
    largest = std::max(largest, stage_q_sensitivity(cascade, stage, set).largest);
  }
  return largest;
}

QSensitivity stage_q_sensitivity(const Cascade& cascade, const CascadeStage& stage, ValueSet set) {
  QSensitivity result;
  if (stage.kind != SectionKind::Pair) return result;
  const StageTopology& topology = topology_of(stage);
  std::vector<double> values = stage_values(cascade, stage, set);
  const auto indices = stage_part_indices(cascade, stage);
  const double step = 1e-4;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == 0) continue;
    const double kept = values[i];
    values[i] = kept * (1 + step);
    const double up = topology.section(values).q;
    values[i] = kept * (1 - step);
    const double down = topology.section(values).q;
    values[i] = kept;
    const double s = std::fabs(std::log(up / down) / (2 * step));
    if (std::isfinite(s) && s > result.largest) {
      result.largest = s;
      if (indices[i]) result.part = cascade.parts[*indices[i]].designator;
    }
  }
  return result;
}

}  // namespace zeld
