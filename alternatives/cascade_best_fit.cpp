#include "alternatives/cascade_best_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "alternatives/alignment.h"
#include "alternatives/best_fit.h"
#include "alternatives/cascade_design.h"

namespace zeld {
namespace {

constexpr int kMostRounds = 8;

struct StageCandidate {
  std::vector<double> values;  // in the topology entry's order
  Section section;
  double gain;      // the stage's passband gain, signed
  double error;     // the largest relative error of f0, Q and gain against the stage's
  double distance;  // sum of |ln(value / ideal)| over the searched parts
};

double on_grain(double value, double grain) {
  return std::isinf(value) ? value : std::round(value / grain);
}

double log_distance(double value, double ideal) {
  return std::fabs(std::log(value / ideal));
}

Section section_of(const CascadeStage& stage, const StageSection& figures) {
  Section s{stage.kind, figures.f0_hz, std::nullopt};
  if (stage.kind == SectionKind::Pair) s.q = figures.q;
  return s;
}

double stage_error(const CascadeStage& stage, const StageSection& figures) {
  double error = std::max(std::fabs(figures.f0_hz / stage.f0_hz - 1),
                          std::fabs(figures.gain / stage.gain - 1));
  if (stage.kind == SectionKind::Pair) {
    error = std::max(error, std::fabs(figures.q / *stage.q - 1));
  }
  return error;
}

// The candidate values of each searched part, `steps` either way of the ideal
// value; none for the parts left out and the bias resistor, which follow.
std::vector<std::vector<double>> candidate_lists(
    const StageTopology& topology, const std::vector<double>& ideal,
    const std::vector<double>& nearest, std::optional<std::size_t> bias,
    const ValueLadder& resistors, const ValueLadder& capacitors, bool capacitors_fixed,
    int resistor_steps, int capacitor_steps) {
  std::vector<std::vector<double>> lists(topology.parts.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (ideal[i] == 0 || i == bias) continue;
    const bool capacitor = topology.parts[i].kind == PartKind::Capacitor;
    if (capacitor && capacitors_fixed) {
      lists[i] = {nearest[i]};
      continue;
    }
    const ValueLadder& ladder = capacitor ? capacitors : resistors;
    for (const float value : ladder.neighbourhood(static_cast<float>(ideal[i]),
                                                  capacitor ? capacitor_steps : resistor_steps)) {
      lists[i].push_back(value);
    }
  }
  return lists;
}

std::size_t combinations(const std::vector<std::vector<double>>& lists) {
  std::size_t product = 1;
  for (const auto& list : lists) product *= std::max<std::size_t>(1, list.size());
  return product;
}

// The stage's kept combinations, the nearest values first.
std::vector<StageCandidate> stage_candidates(const Cascade& cascade, const CascadeStage& stage,
                                             const ValueLadder& resistors,
                                             const ValueLadder& capacitors, bool capacitors_fixed) {
  const StageTopology& topology = topology_of(stage);
  const std::vector<double> ideal = stage_values(cascade, stage, ValueSet::Ideal);
  const std::vector<double> nearest = stage_values(cascade, stage, ValueSet::Chosen);
  const auto bias = bias_part(topology, std::fabs(stage.gain));
  int resistor_steps = search_steps(resistors);
  int capacitor_steps = search_steps(capacitors);
  auto lists = candidate_lists(topology, ideal, nearest, bias, resistors, capacitors,
                               capacitors_fixed, resistor_steps, capacitor_steps);
  while (combinations(lists) > kMostStageCombinations && resistor_steps + capacitor_steps > 2) {
    (resistor_steps >= capacitor_steps && resistor_steps > 1 ? resistor_steps : capacitor_steps) -=
        1;
    lists = candidate_lists(topology, ideal, nearest, bias, resistors, capacitors, capacitors_fixed,
                            resistor_steps, capacitor_steps);
  }

  const auto distance_of = [&](const std::vector<double>& values) {
    double distance = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!lists[i].empty()) distance += log_distance(values[i], ideal[i]);
    }
    return distance;
  };
  const auto candidate = [&](const std::vector<double>& values) {
    const StageSection figures = topology.section(values);
    return StageCandidate{values, section_of(stage, figures), figures.gain,
                          stage_error(stage, figures), distance_of(values)};
  };
  const auto rank = [](double error, double distance) {
    return std::tuple{on_grain(error, kFigureGrain), distance};
  };
  std::vector<StageCandidate> kept;
  // Every combination, the first part's values slowest; a candidate is made
  // only of those that rank among the kept.
  std::vector<std::size_t> picks(lists.size(), 0);
  std::vector<double> values = nearest;
  for (;;) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
      if (!lists[i].empty()) values[i] = lists[i][picks[i]];
    }
    const StageSection figures = topology.section(values);
    const double error = stage_error(stage, figures);
    if (std::isfinite(error)) {
      const double distance = distance_of(values);
      const auto key = rank(error, distance);
      const auto at = std::upper_bound(
          kept.begin(), kept.end(), key,
          [&](const auto& k, const StageCandidate& c) { return k < rank(c.error, c.distance); });
      if (at - kept.begin() < static_cast<std::ptrdiff_t>(kKeptStageCombinations)) {
        kept.insert(
            at, StageCandidate{values, section_of(stage, figures), figures.gain, error, distance});
        if (kept.size() > kKeptStageCombinations) kept.pop_back();
      }
    }
    std::size_t part = lists.size();
    while (part > 0 && (lists[part - 1].empty() || ++picks[part - 1] == lists[part - 1].size())) {
      if (!lists[part - 1].empty()) picks[part - 1] = 0;
      --part;
    }
    if (part == 0) break;
  }
  kept.insert(kept.begin(), candidate(nearest));
  return kept;
}

struct Choice {
  double f_3db_error;
  double shape;
  double distance;

  auto key() const {
    return std::tuple{on_grain(f_3db_error, kFrequencyGrain), on_grain(shape, kFigureGrain),
                      on_grain(distance, kFigureGrain)};
  }
};

double shape_error(const Cascade& cascade, const std::vector<Section>& sections) {
  double error = 0;
  const double first_scale = sections.front().f0_hz / cascade.stages.front().f0_hz;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const CascadeStage& stage = cascade.stages[i];
    if (stage.kind == SectionKind::Pair) {
      error = std::max(error, std::fabs(*sections[i].q / *stage.q - 1));
    }
    error = std::max(error, std::fabs(sections[i].f0_hz / stage.f0_hz / first_scale - 1));
  }
  return error;
}

}  // namespace

void balance_chosen_bias(Cascade& cascade, const ValueLadder& resistors) {
  for (const CascadeStage& stage : cascade.stages) {
    const StageTopology& topology = topology_of(stage);
    const auto bias = bias_part(topology, std::fabs(stage.gain));
    if (!bias) continue;
    const auto indices = stage_part_indices(cascade, stage);
    const double dc = topology.bias_resistance(stage_values(cascade, stage, ValueSet::Chosen));
    cascade.parts[*indices[*bias]].chosen = resistors.nearest(static_cast<float>(dc));
  }
}

void choose_cascade_best_fit(Cascade& cascade, const ValueLadder& resistors,
                             const ValueLadder& capacitors, bool capacitors_fixed) {
  std::vector<std::vector<StageCandidate>> candidates;
  for (const CascadeStage& stage : cascade.stages) {
    candidates.push_back(stage_candidates(cascade, stage, resistors, capacitors, capacitors_fixed));
  }
  const double target =
      cascade_figures(cascade, cascade_values(cascade, ValueSet::Ideal)).target_3db_hz;
  std::vector<std::size_t> picks(candidates.size(), 0);
  std::vector<Section> sections;
  for (const auto& list : candidates) sections.push_back(list.front().section);
  const auto gain_of = [&](const std::vector<std::size_t>& trial_picks) {
    double gain = 1;
    for (std::size_t i = 0; i < trial_picks.size(); ++i) {
      gain *= candidates[i][trial_picks[i]].gain;
    }
    return gain;
  };
  // The passband gain's relative error, held apart from the shape.
  const auto gain_error = [&](const std::vector<std::size_t>& trial_picks) {
    return std::fabs(gain_of(trial_picks) / cascade.gain() - 1);
  };
  const double allowance = std::max(kShapeAllowance, shape_error(cascade, sections));
  const double gain_allowance = std::max(kShapeAllowance, gain_error(picks));

  const auto evaluate = [&](const std::vector<Section>& trial,
                            const std::vector<std::size_t>& trial_picks) {
    Choice choice{std::numeric_limits<double>::infinity(), shape_error(cascade, trial), 0};
    for (std::size_t i = 0; i < trial_picks.size(); ++i) {
      choice.distance += candidates[i][trial_picks[i]].distance;
    }
    if (within_allowance(choice.shape, allowance) &&
        within_allowance(gain_error(trial_picks), gain_allowance)) {
      // The figure the design reports: a rippling response's passband edge
      // against the cutoff, else the -3 dB point against the prototype's.
      choice.f_3db_error =
          cascade.ripple_db
              ? std::fabs(sections_passband_edge_hz(trial, cascade.type, *cascade.ripple_db) /
                              cascade.cutoff_hz -
                          1)
              : std::fabs(sections_f_3db_hz(trial, cascade.type) / target - 1);
    }
    return choice;
  };
  Choice best = evaluate(sections, picks);
  for (int round = 0; round < kMostRounds; ++round) {
    bool changed = false;
    for (std::size_t stage = 0; stage < candidates.size(); ++stage) {
      std::size_t best_pick = picks[stage];
      for (std::size_t j = 0; j < candidates[stage].size(); ++j) {
        if (j == best_pick) continue;
        picks[stage] = j;
        sections[stage] = candidates[stage][j].section;
        const Choice trial = evaluate(sections, picks);
        if (trial.key() < best.key()) {
          best = trial;
          best_pick = j;
          changed = true;
        }
      }
      picks[stage] = best_pick;
      sections[stage] = candidates[stage][best_pick].section;
    }
    if (!changed) break;
  }

  for (std::size_t stage = 0; stage < candidates.size(); ++stage) {
    const auto indices = stage_part_indices(cascade, cascade.stages[stage]);
    const std::vector<double>& values = candidates[stage][picks[stage]].values;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (indices[i]) cascade.parts[*indices[i]].chosen = values[i];
    }
  }
  balance_chosen_bias(cascade, resistors);
}

}  // namespace zeld
