// The best combination of standard values: the one whose -3 dB point lies
// nearest the request with the alignment's shape, searched exhaustively over
// a few values either way of each ideal one.
//
// The rule, for ideal op-amps:
// - the shape error of a combination is the largest relative error of its
//   sections' Qs against the target Qs and, with two sections, of the ratio
//   of their f0s against the target ratio;
// - a combination is admissible when its shape error is at most that of the
//   nearest-value combination or kShapeAllowance, whichever is larger, so the
//   nearest-value combination always is;
// - among the admissible ones the nearest -3 dB frequency to the request
//   wins; then the smaller shape error; then the values nearer the ideal ones
//   (the sum of |ln(chosen / ideal)|); then the first in the order of the
//   candidates.
// Each stage's candidates are first given their closed-form section figures
// and pruned by them; the combinations that stay are ranked by the closed-form
// -3 dB point, and the leaders again by the -3 dB search of the circuit's
// nodal analysis.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "alternatives/alignment.h"
#include "alternatives/value_ladder.h"

namespace zeld {

inline constexpr double kShapeAllowance = 0.01;
// Relative -3 dB errors closer than this rank equal (the search's own
// precision), as do shape errors and value distances closer than the other.
inline constexpr double kFrequencyGrain = 1e-9;
inline constexpr double kFigureGrain = 1e-12;
// Whether a shape error keeps to the allowance, equal ones within the
// figures' own precision included: two combinations of the same shape
// computed from different values differ in the last bits.
inline bool within_allowance(double shape, double allowance) {
  return shape <= allowance + kFigureGrain;
}
// A figure counted in grains, so that figures within one grain rank equal.
inline double on_grain(double value, double grain) {
  return std::isinf(value) ? value : std::round(value / grain);
}
// The values searched either way of the nearest standard value: as many
// steps of its table as span two steps of the E24 series (a factor of
// 10^(2/24), about 1.21), and at least two: two in the 5 % and capacitor
// tables, eight in the 1 % table, two in the 10 % table; and at most eight,
// so that a denser table (a valid one of a megabyte holds 131072 values)
// searches no more combinations than the 1 % table does.
inline constexpr int kLeastSearchSteps = 2;
inline constexpr int kMostSearchSteps = 8;
int search_steps(const ValueLadder& ladder);

// The standard values each part of a stage may take, by label index.
struct PartCandidates {
  std::array<std::vector<float>, 6> r;
  std::array<std::vector<float>, 4> c;
};

double shape_error(const std::vector<SectionTarget>& targets, std::span<const Section> sections);

// Fills the chosen fields of `sheet` with the best combination of the
// candidates; `nearest` holds the nearest-value choice in its chosen fields
// and sets the shape allowance. The bias-balancing resistors are the values of
// `resistors` nearest the DC resistance of the chosen stage resistors.
void choose_best_fit(FilterOrder order, const std::vector<SectionTarget>& targets,
                     const PartCandidates& candidates, const DesignSheet& nearest,
                     const ValueLadder& resistors, DesignSheet& sheet);

}  // namespace zeld
