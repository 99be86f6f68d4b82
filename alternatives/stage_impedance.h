// The impedance of a stage chosen from its frequency, gain and topology: the
// level at which, with its capacitors taken from a series and its resistors
// computed for them, the stage's parts come out nearest the sizes an
// engineer stocks and trusts (resistors of 1 kOhm to 100 kOhm, capacitors of
// 100 pF to 1 uF, C0G and film), aiming at the middle of both ranges.
//
//   const double level = stage_level(topology, goal, e12);
//   topology.size_at_level(goal, level, values);  // then capacitors_from(), ...
#pragma once

#include <span>

#include "alternatives/stage_topology.h"
#include "alternatives/value_ladder.h"

namespace zeld {

struct ValueRange {
  double lowest;
  double highest;
  double middle() const;  // the geometric middle
  bool holds(double value) const { return value >= lowest && value <= highest; }
};

inline constexpr ValueRange kPreferredResistors{1e3, 1e5};
inline constexpr ValueRange kPreferredCapacitors{100e-12, 1e-6};
// Beyond these a part is hard to build with: a resistor below 1 kOhm loads
// the op-amp that drives it, one above 1 MOhm meets the op-amp's bias current
// and the board's leakage; capacitors above 10 uF are electrolytic.
inline constexpr ValueRange kUsableResistors{1e3, 1e6};
inline constexpr ValueRange kUsableCapacitors{100e-12, 10e-6};

// How far the stage's values (by part index, 0 for a part left out) lie from
// the preferred sizes: the decades outside the usable ranges weighed most,
// those outside the preferred ones less, and a little for the decades
// between the values' geometric mean and the middle of their preferred
// range. Smaller is better.
double size_penalty(const StageTopology& topology, std::span<const double> values);

// The decades by which the values (0 for a part left out) lie outside the
// usable ranges, all told.
double decades_beyond_usable(const StageTopology& topology, std::span<const double> values);

// The stage's values with its capacitors from `series` at the level
// stage_level() finds, the resistors computed for them.
void size_for_preferred_values(const StageTopology& topology, const StageGoal& goal,
                               const ValueLadder& series, std::span<double> values);

// The level (ohms) among a fine grid of 100 Ohm to 10 MOhm whose values, sized
// as size_for_preferred_values() sizes them, have the least size_penalty().
double stage_level(const StageTopology& topology, const StageGoal& goal, const ValueLadder& series);

}  // namespace zeld
