// The best combination of standard values for a cascade: the one whose
// response lies nearest the ideal one over the pass and transition bands,
// with its cutoff figure held near the request.
//
// The rule, for ideal op-amps:
// - each stage's candidates are those of alternatives/stage_candidates.h,
//   its nearest values among them;
// - the objective of a combination is, first, how far its cutoff figure (the
//   -3 dB point against the prototype's, a rippling response's passband edge
//   against the cutoff) lies beyond kCutoffAllowance, then the worst
//   deviation in dB of its response from the ideal one over the pass band
//   and the transition band (to `edge_hz`: the stopband edge, or twice the
//   cutoff, half of it for a high-pass), on a grid of frequencies dense
//   around each pair's peak; the passband gain's error counts, as the
//   response's;
// - the stages' values are searched together (alternatives/joint_fit.h), so
//   no combination of the candidates better on that objective is missed;
// - where none keeps the cutoff within the allowance, the stages take turns
//   toward the cutoff as closely as their shape allows;
// - the nearest values are a candidate: the best fit is never worse than
//   they are on the objective.
// The bias resistors are then the values nearest the chosen parts' DC
// resistance.
#pragma once

#include "alternatives/value_ladder.h"
#include "cascade/cascade.h"

namespace zeld {

// The cutoff figure's relative error the fit allows itself for the shape.
inline constexpr double kCutoffAllowance = 0.005;

// Replaces the chosen values of `cascade` (its nearest values) by the best
// fit's; `edge_hz` 0 takes twice the cutoff (half of it for a high-pass).
// A rippling response keeps its ripple within the one asked and what a
// change of the resistor class `class_pct` allows (ripple_allowance_db())
// where any combination does: that comes before the worst deviation.
void choose_cascade_best_fit(Cascade& cascade, const ValueLadder& resistors,
                             const ValueLadder& capacitors, bool capacitors_fixed,
                             double edge_hz = 0, double class_pct = 1);

// Each stage's bias-balancing resistor: the value of `resistors` nearest the
// DC resistance of the stage's chosen parts.
void balance_chosen_bias(Cascade& cascade, const ValueLadder& resistors);

// The worst deviation in dB of the cascade's chosen values from its ideal
// response over the grid the best fit judges on, for ideal op-amps.
double worst_passband_deviation_db(const Cascade& cascade, double edge_hz = 0);

}  // namespace zeld
