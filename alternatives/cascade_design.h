// A design on the cascade: the prototype's stages of the alignment, each
// realised in the topology's entry (alternatives/stage_topology.h), sized at
// the impedance level or for capacitors taken first from a series, its
// parts given standard values by nearest value or by the best fit.
//
//   DesignChoice choice;
//   choice.alignment = Alignment::Bessel;
//   choice.type = FilterType::Highpass;
//   const CascadeDesign design = design_cascade(4, 1000, 5, choice, resistors, capacitors);
//   design.cascade.parts;         // R1 ..., C1 ... with ideal and chosen values
//   design.nearest_fit.f_3db_hz;  // the nearest values' -3 dB point
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "alternatives/design_choice.h"
#include "alternatives/stage_topology.h"
#include "alternatives/value_ladder.h"
#include "analysis/response.h"
#include "cascade/cascade.h"

namespace zeld {

// The figures of one value set: each stage's section in closed form, for
// ideal op-amps; the -3 dB point, the deviation and a rippling pass band's
// edge from the circuit's response with the design's op-amp
// (circuit_figures_into()).
struct CascadeFigures {
  double f_3db_hz = 0;
  // The -3 dB point the prototype puts its design at: the cutoff, or above
  // (below, for a high-pass) a Chebyshev passband edge.
  double target_3db_hz = 0;
  // f_3db against target_3db, in per cent; once the circuit's figures are in,
  // as analyze gives it: against the cutoff, a rippling response's from its
  // passband edge.
  double deviation_pct = 0;
  double gain = 1;           // the passband gain, signed
  std::vector<Section> sections;
  bool stable = true;  // every stage damped; f_3db_hz is NaN where one is not
  std::optional<double> passband_edge_hz;  // a rippling response's, and the ripple it shows
  std::optional<double> ripple_db;
  std::optional<Figures::Dip> dip;  // where the pass band dips below -3 dB and rises back
};

struct CascadeDesign {
  GainStages gain_stages = GainStages::Even;  // where the gain went
  Cascade cascade;              // the ideal values and the chosen ones of the choice's fit
  std::vector<double> nearest;  // each part's nearest standard value, as cascade.parts
  CascadeFigures ideal;
  CascadeFigures nearest_fit;
  std::optional<CascadeFigures> best_fit;  // only for Fit::Best
};

// Every part of the choice's design of `order` at `cutoff_hz` (the -3 dB
// point, or a Chebyshev passband edge), resistors from `resistors` (the
// tolerance's table, whose class is `tolerance_pct`), capacitors from
// `capacitors` (the whole table, or the series asked for) at or above the
// design's 5 pF floor.
CascadeDesign design_cascade(int order, double cutoff_hz, double tolerance_pct,
                             const DesignChoice& choice, const ValueLadder& resistors,
                             const ValueLadder& capacitors);

// The same with the gain where `choice.gain_stages` puts it, Auto spreading
// it evenly (alternatives/cascade_design.cpp); design_cascade() chooses among
// these where the choice leaves the gain to it (alternatives/gain_placement.cpp).
CascadeDesign design_cascade_as_placed(int order, double cutoff_hz, double tolerance_pct,
                                       const DesignChoice& choice, const ValueLadder& resistors,
                                       const ValueLadder& capacitors);

// With GainStages::Auto and a gain other than 1, the gain is placed evenly,
// in the first stage, in the last one and in a stage of its own in turn, each
// judged by its ideal values; among those whose worst deviation
// (worst_passband_deviation_db()) is within 0.05 dB of the least one's, the
// placement within the filter's stages whose largest Q sensitivity is least
// is designed, or the stage of its own where that sensitivity exceeds 2 and
// the stage of its own is steadier.

// The largest relative sensitivity of a pair's Q to one of its parts,
// (dQ/Q) / (dx/x), and the part's designator; 0 for a real pole.
struct QSensitivity {
  double largest = 0;
  std::string part;
};
QSensitivity stage_q_sensitivity(const Cascade& cascade, const CascadeStage& stage, ValueSet set);
double largest_q_sensitivity(const Cascade& cascade, ValueSet set);

// The indices into cascade.parts of a stage's parts in the order of its
// topology entry; none for a part the stage leaves out.
std::vector<std::optional<std::size_t>> stage_part_indices(const Cascade& cascade,
                                                           const CascadeStage& stage);

// The values of a stage's parts in the order of its topology entry, 0 for
// a part the stage leaves out: the ideal or the chosen ones, or those of
// `values` (one per part of the cascade) where given.
std::vector<double> stage_values(const Cascade& cascade, const CascadeStage& stage, ValueSet set);
std::vector<double> stage_values(const Cascade& cascade, const CascadeStage& stage,
                                 std::span<const double> values);

// The stage's entry in the topology table.
const StageTopology& topology_of(const CascadeStage& stage);

// The figures of `values` (one per part of the cascade).
CascadeFigures cascade_figures(const Cascade& cascade, std::span<const double> values);
// The circuit's own figures of `values` with the op-amp `model` into
// `figures`: the -3 dB point, the deviation, the passband edge, the ripple
// and any dip, as analyze computes them; nothing changes where the circuit
// has no -3 dB point.
void circuit_figures_into(const Cascade& cascade, std::span<const double> values,
                          const OpAmpModel& model, CascadeFigures& figures);
std::vector<double> cascade_values(const Cascade& cascade, ValueSet set);

}  // namespace zeld
