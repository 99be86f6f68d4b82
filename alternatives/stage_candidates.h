// Each stage's candidate values for the best fit: the combinations of
// standard values a few steps either way of the stage's ideal values (the
// capacitors alone where they were taken first from a series), every
// combination while there are at most kMostStageCombinations, fewer steps
// where there would be more; the kKeptStageCombinations nearest the stage's
// f0, Q and gain are kept, behind the nearest-value one; none that takes a
// part farther beyond the usable sizes (alternatives/stage_impedance.h) than
// the nearest values do.
#pragma once

#include <cstddef>
#include <vector>

#include "alternatives/value_ladder.h"
#include "analysis/section.h"
#include "cascade/cascade.h"

namespace zeld {

inline constexpr std::size_t kMostStageCombinations = 20000;
inline constexpr std::size_t kKeptStageCombinations = 12;

struct StageCandidate {
  std::vector<double> values;  // in the topology entry's order
  Section section;
  double gain;      // the stage's passband gain, signed
  double error;     // the largest relative error of f0, Q and gain against the stage's
  double distance;  // sum of |ln(value / ideal)| over the searched parts
};

// The stage's kept combinations, the nearest values (the cascade's chosen
// ones) first.
std::vector<StageCandidate> stage_candidates(const Cascade& cascade, const CascadeStage& stage,
                                             const ValueLadder& resistors,
                                             const ValueLadder& capacitors, bool capacitors_fixed);

}  // namespace zeld
