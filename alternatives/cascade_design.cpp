#include "alternatives/cascade_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

#include "alternatives/alignment.h"
#include "alternatives/cascade_best_fit.h"
#include "alternatives/compensation.h"
#include "alternatives/stage_impedance.h"
#include "analysis/analysis_error.h"
#include "analysis/circuit.h"
#include "analysis/classic_cascade.h"
#include "cascade/prototype.h"
#include "design/design_constants.h"

namespace zeld {
namespace {


constexpr double kTwoPi = 2 * std::numbers::pi;

// The cascade's name of a stage's local net.
std::string cascade_net(std::string_view local, int stage, int stages) {
  const std::string prefix = "ic" + std::to_string(stage);
  if (local == "0") return std::string(kGroundNet);
  if (local == "in") {
    return stage == 1 ? std::string(kInputNet) : "ic" + std::to_string(stage - 1) + "_out";
  }
  if (local == "out") return stage == stages ? std::string(kOutputNet) : prefix + "_out";
  return prefix + "_" + std::string(local);
}

double smallest_capacitor(const StageTopology& topology, const std::vector<double>& values) {
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < topology.parts.size(); ++i) {
    if (topology.parts[i].kind == PartKind::Capacitor) smallest = std::min(smallest, values[i]);
  }
  return smallest;
}

// The impedance level of a stage: the choice's, or the one its goal suits.
double level_for(const StageTopology& topology, const StageGoal& goal, const DesignChoice& choice,
                 const ValueLadder& capacitors) {
  return choice.impedance_per_stage ? stage_level(topology, goal, capacitors)
                                    : choice.resistance_ohms;
}

// The stage's ideal values: at the impedance level (the stage's own where
// each stage takes the one its frequency suits), lowered where a capacitor
// would come out below the design's 5 pF floor until the smallest is 5 pF
// (the classic design's rule);
// then, asked for, the capacitors from the series and the resistors for them.
std::vector<double> ideal_stage_values(const StageTopology& topology, const StageGoal& goal,
                                       double level, const DesignChoice& choice,
                                       const ValueLadder& capacitors) {
  std::vector<double> values(topology.parts.size(), 0.0);
  topology.size_at_level(goal, level, values);
  const double smallest = smallest_capacitor(topology, values);
  if (below_minimum_capacitance(static_cast<float>(smallest))) {
    level *= smallest / static_cast<double>(kMinimumCapacitance);
  }
  if (choice.capacitors != CapacitorSeries::None) {
    topology.size_from_series(goal, level, capacitors, values);
  } else {
    topology.size_at_level(goal, level, values);
  }
  return values;
}

// Each part's nearest standard value; the bias resistor balances the chosen
// values' DC resistance.
void choose_nearest(Cascade& cascade, const ValueLadder& resistors, const ValueLadder& capacitors) {
  for (CascadePart& part : cascade.parts) {
    const ValueLadder& ladder = part.kind == PartKind::Resistor ? resistors : capacitors;
    part.chosen = ladder.nearest(static_cast<float>(part.ideal));
  }
  balance_chosen_bias(cascade, resistors);
}

// Every stage's ideal values pre-distorted for the choice's op-amp: each
// stage's f0 and Q corrected until, with that op-amp, its own section is the
// one asked for; then every stage's f0 scaled alike until the cascade's -3 dB
// point with that op-amp is the alignment's, to a relative 1e-9 (the op-amps'
// own poles move it a little). The stages' targets become the values' own.
void compensate_cascade(Cascade& cascade, const DesignChoice& choice,
                        const ValueLadder& capacitors) {
  const OpAmpModel model{choice.compensation_a0, choice.compensation_gbw_hz};
  const double target_3db_hz =
      cascade.alignment == Alignment::Classic
          ? cascade.cutoff_hz
          : prototype_3db_hz(cascade.alignment, cascade.type, cascade.order(),
                             cascade.ripple_db.value_or(0), cascade.cutoff_hz);
  struct Plan {
    const StageTopology* topology;
    StageGoal goal;                     // the request's
    std::vector<double> uncompensated;  // the capacitors a series gave stay
    std::vector<std::optional<std::size_t>> indices;
    StageGoal sized;
    double level;  // the request's goal's, kept while the goal moves
  };
  std::vector<Plan> plans;
  for (const CascadeStage& stage : cascade.stages) {
    const StageTopology& topology = topology_of(stage);
    const double gain = std::fabs(stage.gain);
    const StageGoal goal{kTwoPi * stage.f0_hz, stage.q.value_or(0), gain};
    plans.push_back({&topology, goal, stage_values(cascade, stage, ValueSet::Ideal),
                     stage_part_indices(cascade, stage),
                     {}, level_for(topology, goal, choice, capacitors)});
  }
  const auto size = [&](const Plan& plan, const StageGoal& goal) {
    if (choice.capacitors == CapacitorSeries::None) {
      return ideal_stage_values(*plan.topology, goal, plan.level, choice, capacitors);
    }
    std::vector<double> values = plan.uncompensated;
    plan.topology->resistors_for_capacitors(goal, values);
    return values;
  };
  double scale = 1;
  for (int round = 0; round < 40; ++round) {
    for (Plan& plan : plans) {
      StageGoal scaled = plan.goal;
      scaled.w0 *= scale;
      if (plan.topology->kind == SectionKind::Flat) continue;  // no pole to pre-distort
      try {
        plan.sized = compensated_goal(
            *plan.topology, scaled, [&](const StageGoal& g) { return size(plan, g); }, model);
      } catch (const CompensationRefused& failure) {
        char text[200];
        std::snprintf(
            text, sizeof text,
            "the op-amp's GBW of %.6g Hz is too low to compensate stage %d (f0 %.6g "
            "Hz%s): ",
            model.gbw_hz, static_cast<int>(&plan - plans.data()) + 1, plan.goal.w0 / kTwoPi,
            plan.goal.q > 0 ? (", Q " + std::to_string(plan.goal.q).substr(0, 6)).c_str() : "");
        throw CompensationRefused(text + std::string(failure.what()));
      }
      const std::vector<double> values = size(plan, plan.sized);
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (plan.indices[i]) cascade.parts[*plan.indices[i]].ideal = values[i];
      }
    }
    double f_3db_hz = 0;
    try {
      f_3db_hz = AcResponse(make_circuit(cascade, ValueSet::Ideal), model).f_3db_hz();
    } catch (const AnalysisError&) {
      throw CompensationRefused("the compensated circuit has no -3 dB point");
    }
    const double ratio = target_3db_hz / f_3db_hz;
    if (std::fabs(ratio - 1) < 1e-9) break;
    scale *= ratio;
    if (round == 39) throw CompensationRefused("the -3 dB point does not settle on the request");
  }
  for (std::size_t k = 0; k < plans.size(); ++k) {
    if (cascade.stages[k].kind == SectionKind::Flat) continue;
    cascade.stages[k].f0_hz = plans[k].sized.w0 / kTwoPi;
    if (cascade.stages[k].q) cascade.stages[k].q = plans[k].sized.q;
  }
}

}  // namespace

const StageTopology& topology_of(const CascadeStage& stage) {
  return stage_topology(stage.kind, stage.type, stage.topology);
}

std::vector<std::optional<std::size_t>> stage_part_indices(const Cascade& cascade,
                                                           const CascadeStage& stage) {
  const StageTopology& topology = topology_of(stage);
  std::vector<std::optional<std::size_t>> indices(topology.parts.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < topology.parts.size(); ++i) {
    if (!part_present(topology, i, std::fabs(stage.gain))) continue;
    const std::string& designator = stage.parts[next++];
    for (std::size_t p = 0; p < cascade.parts.size(); ++p) {
      if (cascade.parts[p].designator == designator) indices[i] = p;
    }
  }
  return indices;
}

std::vector<double> stage_values(const Cascade& cascade, const CascadeStage& stage,
                                 std::span<const double> values) {
  const auto indices = stage_part_indices(cascade, stage);
  std::vector<double> local(indices.size(), 0.0);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i]) local[i] = values[*indices[i]];
  }
  return local;
}

std::vector<double> cascade_values(const Cascade& cascade, ValueSet set) {
  std::vector<double> values;
  for (const CascadePart& part : cascade.parts) {
    values.push_back(set == ValueSet::Ideal ? part.ideal : part.chosen);
  }
  return values;
}

std::vector<double> stage_values(const Cascade& cascade, const CascadeStage& stage, ValueSet set) {
  return stage_values(cascade, stage, cascade_values(cascade, set));
}

CascadeFigures cascade_figures(const Cascade& cascade, std::span<const double> values) {
  CascadeFigures figures;
  const int order = cascade.order();
  const double ripple = cascade.ripple_db.value_or(0);
  figures.target_3db_hz =
      cascade.alignment == Alignment::Classic
          ? cascade.cutoff_hz
          : prototype_3db_hz(cascade.alignment, cascade.type, order, ripple, cascade.cutoff_hz);
  for (const CascadeStage& stage : cascade.stages) {
    const StageSection section = topology_of(stage).section(stage_values(cascade, stage, values));
    figures.gain *= section.gain;
    if (stage.kind == SectionKind::Flat) continue;  // no pole
    Section s{stage.kind, section.f0_hz, std::nullopt};
    if (stage.kind == SectionKind::Pair) {
      s.q = section.q;
      figures.stable = figures.stable && std::isfinite(section.q);
    }
    figures.sections.push_back(s);
  }
  figures.f_3db_hz = figures.stable ? sections_f_3db_hz(figures.sections, cascade.type)
                                    : std::numeric_limits<double>::quiet_NaN();
  figures.deviation_pct = (figures.f_3db_hz / figures.target_3db_hz - 1) * 100;
  return figures;
}

void circuit_figures_into(const Cascade& cascade, std::span<const double> values,
                          const OpAmpModel& model, CascadeFigures& figures) {
  if (!figures.stable) return;
  Cascade valued = cascade;
  for (std::size_t i = 0; i < valued.parts.size() && i < values.size(); ++i) {
    valued.parts[i].chosen = values[i];
  }
  try {
    const AcResponse response(make_circuit(valued, ValueSet::Chosen), model);
    const Figures circuit = compute_figures(response, cascade.cutoff_hz, cascade.ripple_db);
    figures.f_3db_hz = circuit.f_3db_hz;
    figures.deviation_pct = circuit.deviation_pct;
    figures.passband_edge_hz = circuit.passband_edge_hz;
    figures.ripple_db = circuit.ripple_db;
    figures.dip = circuit.dip;
  } catch (const AnalysisError&) {
    // No circuit figures: the sections' stand.
  }
}

namespace {

// Where the best fit took another capacitor of the series, the stage's ideal
// values become those its chosen capacitors call for: the resistors computed
// for them, so that each chosen resistor stands beside the value it rounds.
void ideal_for_chosen_capacitors(Cascade& cascade) {
  for (const CascadeStage& stage : cascade.stages) {
    const StageTopology& topology = topology_of(stage);
    const auto indices = stage_part_indices(cascade, stage);
    std::vector<double> values = stage_values(cascade, stage, ValueSet::Ideal);
    bool moved = false;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (!indices[i] || topology.parts[i].kind != PartKind::Capacitor) continue;
      const CascadePart& part = cascade.parts[*indices[i]];
      moved = moved || part.chosen != part.ideal;
      values[i] = part.chosen;
    }
    if (!moved) continue;
    const double gain = std::fabs(stage.gain);
    topology.resistors_for_capacitors({kTwoPi * stage.f0_hz, stage.q.value_or(0), gain}, values);
    bool usable = true;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (indices[i]) usable = usable && std::isfinite(values[i]) && values[i] > 0;
    }
    // Only where they realise the stage exactly: capacitors too close for
    // its Q leave the first ideal values standing.
    const StageSection section = usable ? topology.section(values) : StageSection{};
    usable = usable && std::fabs(section.gain / stage.gain - 1) < 1e-9 &&
             (stage.kind == SectionKind::Flat ||
              (std::fabs(section.f0_hz / stage.f0_hz - 1) < 1e-9 &&
               (stage.kind != SectionKind::Pair || std::fabs(section.q / *stage.q - 1) < 1e-9)));
    if (!usable) continue;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (indices[i]) cascade.parts[*indices[i]].ideal = values[i];
    }
  }
}

// The magnitude of the gain the stage at `index` (from 0) of `stages` takes
// (the gain stage of its own last among them).
double placed_gain(GainStages placement, double gain, int index, int stages) {
  switch (placement) {
    case GainStages::First: return index == 0 ? gain : 1;
    case GainStages::Last:
    case GainStages::Separate: return index == stages - 1 ? gain : 1;
    case GainStages::Even:
    case GainStages::Auto: break;
  }
  return std::pow(gain, 1.0 / stages);
}

}  // namespace

CascadeDesign design_cascade_as_placed(int order, double cutoff_hz, double tolerance_pct,
                                       const DesignChoice& choice, const ValueLadder& resistors,
                                       const ValueLadder& capacitor_values) {
  // No capacitor below the design's floor, chosen or taken first.
  std::vector<float> allowed;
  for (const float value : capacitor_values.values()) {
    if (!below_minimum_capacitance(value)) allowed.push_back(value);
  }
  const ValueLadder capacitors(std::move(allowed));
  CascadeDesign design;
  const bool separate = choice.gain_stages == GainStages::Separate && choice.gain != 1;
  // One stage has no placement to name, but for a stage of its own.
  design.gain_stages = separate                                  ? GainStages::Separate
                       : order <= 2                              ? GainStages::Auto
                       : choice.gain_stages == GainStages::Auto ? GainStages::Even
                                                                : choice.gain_stages;
  Cascade& cascade = design.cascade;
  cascade.type = choice.type;
  cascade.alignment = choice.alignment;
  cascade.cutoff_hz = cutoff_hz;
  if (choice.alignment == Alignment::Chebyshev) cascade.ripple_db = choice.ripple_db;
  cascade.stages =
      prototype_stages(choice.alignment, choice.type, order, choice.ripple_db, cutoff_hz);
  if (separate) {
    CascadeStage gain_stage;
    gain_stage.number = static_cast<int>(cascade.stages.size()) + 1;
    gain_stage.kind = SectionKind::Flat;
    gain_stage.type = choice.type;
    cascade.stages.push_back(gain_stage);
  }
  const int stages = static_cast<int>(cascade.stages.size());
  int resistor_count = 0;
  int capacitor_count = 0;
  for (CascadeStage& stage : cascade.stages) {
    const double stage_gain = placed_gain(choice.gain_stages, choice.gain, stage.number - 1, stages);
    if (stage.kind != SectionKind::Flat) stage.topology = choice.topology;
    const StageTopology& topology = topology_of(stage);
    stage.gain = topology.inverting ? -stage_gain : stage_gain;
    const StageGoal goal{kTwoPi * stage.f0_hz, stage.q.value_or(0), stage_gain};
    const std::vector<double> values =
        ideal_stage_values(topology, goal, level_for(topology, goal, choice, capacitors), choice,
                           capacitors);
    for (std::size_t i = 0; i < topology.parts.size(); ++i) {
      if (!part_present(topology, i, stage_gain)) continue;
      const StagePart& wanted = topology.parts[i];
      const bool resistor = wanted.kind == PartKind::Resistor;
      CascadePart part;
      part.designator = resistor ? "R" + std::to_string(++resistor_count)
                                 : "C" + std::to_string(++capacitor_count);
      part.kind = wanted.kind;
      part.stage = stage.number;
      part.net_a = cascade_net(wanted.net_a, stage.number, stages);
      part.net_b = cascade_net(wanted.net_b, stage.number, stages);
      part.ideal = values[i];
      part.tolerance_pct = resistor ? tolerance_pct : kCapacitorTolerancePct;
      stage.parts.push_back(part.designator);
      cascade.parts.push_back(part);
    }
    CascadeOpAmp opamp;
    opamp.designator = "IC" + std::to_string(stage.number);
    opamp.stage = stage.number;
    opamp.non_inverting = cascade_net(topology.non_inverting_net, stage.number, stages);
    opamp.inverting = cascade_net(topology.inverting_net, stage.number, stages);
    opamp.output = cascade_net("out", stage.number, stages);
    stage.opamp = opamp.designator;
    cascade.opamps.push_back(opamp);
  }

  if (choice.compensated()) compensate_cascade(cascade, choice, capacitors);
  choose_nearest(cascade, resistors, capacitors);
  design.nearest = cascade_values(cascade, ValueSet::Chosen);
  design.ideal = cascade_figures(cascade, cascade_values(cascade, ValueSet::Ideal));
  design.nearest_fit = cascade_figures(cascade, design.nearest);
  if (choice.fit == Fit::Best) {
    const bool capacitors_fixed = choice.capacitors != CapacitorSeries::None;
    choose_cascade_best_fit(cascade, resistors, capacitors, capacitors_fixed, choice.stopband_hz,
                            tolerance_pct);
    if (capacitors_fixed) ideal_for_chosen_capacitors(cascade);
    design.best_fit = cascade_figures(cascade, cascade_values(cascade, ValueSet::Chosen));
  }
  // The figures as analyze gives them, with the op-amp the design was made for.
  const OpAmpModel model = choice.compensated()
                               ? OpAmpModel{choice.compensation_a0, choice.compensation_gbw_hz}
                               : OpAmpModel{};
  circuit_figures_into(cascade, cascade_values(cascade, ValueSet::Ideal), model, design.ideal);
  circuit_figures_into(cascade, design.nearest, model, design.nearest_fit);
  if (design.best_fit) {
    circuit_figures_into(cascade, cascade_values(cascade, ValueSet::Chosen), model,
                         *design.best_fit);
  }
  return design;
}

}  // namespace zeld
