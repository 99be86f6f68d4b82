// The op-amp stages a cascade is built of, as data: for each kind of stage
// (a real pole or a pair), type (low- or high-pass) and topology (Sallen-Key
// or multiple feedback) its parts and the nets they join, and the formulas
// that size it and that read its section back from its values. Adding a
// topology adds an entry here; the design, the best fit and the reports read
// every stage through its entry.
//
// A stage's nets are local: "in" (the stage's input), "out" (its op-amp
// output), "a" (an inner junction), "p" and "n" (the op-amp's inputs) and
// "0" (ground).
//
// Sallen-Key stages are non-inverting with the gain K = 1 + Rf/Rg. The
// divider also balances the op-amp's input bias currents: Rf || Rg equals the
// DC resistance at the non-inverting input, so Rf = K Rdc and
// Rg = K Rdc / (K - 1); at unity gain Rg is left out and Rf = Rdc, as in the
// classic circuits.
// Multiple-feedback stages invert: a first-order one is an inverting
// amplifier whose feedback resistor carries a capacitor across it (low-pass)
// or whose input resistor has one in series (high-pass); a pair is the
// classic multiple-feedback biquad. Their non-inverting input goes to ground
// through Rp, the DC resistance at the inverting input.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "alternatives/value_ladder.h"
#include "cascade/cascade.h"

namespace zeld {

// The part of a stage: its role name, its kind and the local nets it joins.
struct StagePart {
  std::string_view role;  // "Ra", "Cg", ...
  PartKind kind;
  std::string_view net_a;
  std::string_view net_b;
  bool gain_only = false;  // left out of a unity-gain stage
};

// What a stage is asked for: its natural frequency (rad/s), its Q (a pair)
// and the magnitude of its passband gain.
struct StageGoal {
  double w0;
  double q;  // 0 for a real pole
  double gain;
};

// What a set of values makes of a stage: f0 in hertz, Q (0 for a real pole;
// infinite where the values leave no damping) and the signed passband gain.
struct StageSection {
  double f0_hz;
  double q;
  double gain;
};

// The formulas of an entry (stage_topology.cpp): they size and read the
// parts that set the section; the bias and gain resistors follow from those.
struct StageFormulas;

struct StageTopology {
  SectionKind kind;
  FilterType type;
  Topology topology;
  bool inverting;
  std::vector<StagePart> parts;  // resistors, then capacitors, in designator order
  std::string_view non_inverting_net;
  std::string_view inverting_net;
  // The first resistor the bias sets: Rp, or Rf with Rg after it.
  std::size_t balance_at;
  const StageFormulas* formulas;

  // The ideal values, by part index, with the resistors near `level` ohms.
  void size_at_level(const StageGoal& goal, double level, std::span<double> values) const;
  // Each capacitor from `series`, starting from the ideal ones `values`
  // holds: the first nearest, a second one at least as large as the target
  // needs.
  void capacitors_from(const StageGoal& goal, const ValueLadder& series,
                       std::span<double> values) const;
  // Sized at `level`, then the capacitors taken from `series` and the
  // resistors computed for them: size_at_level(), capacitors_from(),
  // resistors_for_capacitors().
  void size_from_series(const StageGoal& goal, double level, const ValueLadder& series,
                        std::span<double> values) const;
  // The resistors computed for the capacitors `values` holds, bias and gain
  // resistors included (Rg 0 where the gain is 1: the part left out).
  void resistors_for_capacitors(const StageGoal& goal, std::span<double> values) const;
  // The DC resistance the bias resistor balances, from the other values.
  double bias_resistance(std::span<const double> values) const;
  // The least ratio of the largest capacitor to the smallest that realises
  // the goal: 4 Q^2 for a unity-gain Sallen-Key low-pass, 4 Q^2 (K + 1) for
  // a multiple-feedback one, 1 where equal capacitors serve.
  double least_capacitor_ratio(const StageGoal& goal) const;
  // The section of the values, for ideal op-amps.
  StageSection section(std::span<const double> values) const;
};

// The entry of a stage; every combination of kind, type and topology has one
// (a gain stage, SectionKind::Flat, one for all: a non-inverting amplifier).
const StageTopology& stage_topology(SectionKind kind, FilterType type, Topology topology);

// The index of the part of `role` in `topology.parts`; none when it has none.
std::optional<std::size_t> part_index(const StageTopology& topology, std::string_view role);

// Whether the part at `index` belongs in a stage of gain `gain`.
bool part_present(const StageTopology& topology, std::size_t index, double gain);

// The index of the bias-balancing resistor (Rf of a unity-gain Sallen-Key
// stage, Rp of a multiple-feedback one); none where the bias resistors set
// the gain.
std::optional<std::size_t> bias_part(const StageTopology& topology, double gain);

}  // namespace zeld
