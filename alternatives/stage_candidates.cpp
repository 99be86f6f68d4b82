#include "alternatives/stage_candidates.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>
#include <tuple>

#include "alternatives/best_fit.h"
#include "alternatives/cascade_design.h"
#include "alternatives/stage_impedance.h"

namespace zeld {
namespace {

double log_distance(double value, double ideal) {
  return std::fabs(std::log(value / ideal));
}

Section section_of(const CascadeStage& stage, const StageSection& figures) {
  Section s{stage.kind, figures.f0_hz, std::nullopt};
  if (stage.kind == SectionKind::Pair) s.q = figures.q;
  return s;
}

double stage_error(const CascadeStage& stage, const StageSection& figures) {
  const double gain_error = std::fabs(figures.gain / stage.gain - 1);
  if (stage.kind == SectionKind::Flat) return gain_error;
  double error = std::max(std::fabs(figures.f0_hz / stage.f0_hz - 1), gain_error);
  if (stage.kind == SectionKind::Pair) {
    error = std::max(error, std::fabs(figures.q / *stage.q - 1));
  }
  return error;
}

// The candidate values of each searched part, `steps` either way of the ideal
// value; none for the parts left out and the bias resistor, which follow. A
// capacitor taken first from a series keeps its value.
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

// Every combination of the lists' values over `values` (the parts without a
// list keep theirs), the first part's values slowest.
template <typename Visit>
void each_combination(const std::vector<std::vector<double>>& lists, std::vector<double> values,
                      Visit visit) {
  std::vector<std::size_t> picks(lists.size(), 0);
  for (;;) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
      if (!lists[i].empty()) values[i] = lists[i][picks[i]];
    }
    visit(values);
    std::size_t part = lists.size();
    while (part > 0 && (lists[part - 1].empty() || ++picks[part - 1] == lists[part - 1].size())) {
      if (!lists[part - 1].empty()) picks[part - 1] = 0;
      --part;
    }
    if (part == 0) return;
  }
}

// The capacitor values to search, each stage's own sizing starting from
// them: where the capacitors were taken first from a series, the series
// values a step either way of each (the resistors then computed anew for
// them), else the values as they are.
std::vector<std::vector<double>> capacitor_choices(const StageTopology& topology,
                                                   const CascadeStage& stage,
                                                   const std::vector<double>& nearest,
                                                   const ValueLadder& series, bool capacitors_fixed) {
  if (!capacitors_fixed) return {nearest};
  std::vector<std::vector<double>> lists(topology.parts.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (topology.parts[i].kind != PartKind::Capacitor || nearest[i] == 0) continue;
    for (const float value : series.neighbourhood(static_cast<float>(nearest[i]), 1)) {
      lists[i].push_back(value);
    }
    // The nearest value first: the nearest-value sizing is the first choice.
    std::stable_partition(lists[i].begin(), lists[i].end(),
                          [&](double v) { return v == nearest[i]; });
  }
  const double gain = std::fabs(stage.gain);
  const StageGoal goal{2 * std::numbers::pi * stage.f0_hz, stage.q.value_or(0), gain};
  std::vector<std::vector<double>> choices;
  each_combination(lists, nearest, [&](const std::vector<double>& values) {
    std::vector<double> sized = values;
    topology.resistors_for_capacitors(goal, sized);
    bool usable = true;
    for (const double value : sized) usable = usable && std::isfinite(value) && value >= 0;
    if (usable) choices.push_back(sized);
  });
  if (choices.empty()) choices.push_back(nearest);
  return choices;
}

}  // namespace

std::vector<StageCandidate> stage_candidates(const Cascade& cascade, const CascadeStage& stage,
                                             const ValueLadder& resistors,
                                             const ValueLadder& capacitors, bool capacitors_fixed) {
  const StageTopology& topology = topology_of(stage);
  const std::vector<double> ideal = stage_values(cascade, stage, ValueSet::Ideal);
  const std::vector<double> nearest = stage_values(cascade, stage, ValueSet::Chosen);
  const auto bias = bias_part(topology, std::fabs(stage.gain));
  const auto choices = capacitor_choices(topology, stage, nearest, capacitors, capacitors_fixed);
  const std::size_t most = std::max<std::size_t>(1, kMostStageCombinations / choices.size());

  const auto rank = [](double error, double distance) {
    return std::tuple{on_grain(error, kFigureGrain), distance};
  };
  std::vector<StageCandidate> kept;
  // No candidate takes a part farther beyond the usable sizes than the
  // nearest values do.
  const double beyond = decades_beyond_usable(topology, nearest);
  const auto keep = [&](const std::vector<double>& values, double distance) {
    if (decades_beyond_usable(topology, values) > beyond + 1e-12) return;
    const StageSection figures = topology.section(values);
    const double error = stage_error(stage, figures);
    if (!std::isfinite(error)) return;
    // One of each section: another combination of the same f0, Q and gain
    // adds nothing to the search; the better ranked of the two stays.
    const Section section = section_of(stage, figures);
    const auto same = [](double a, double b) {
      return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    };
    for (auto other = kept.begin(); other != kept.end(); ++other) {
      if (same(other->section.f0_hz, section.f0_hz) &&
          same(other->section.q.value_or(0), section.q.value_or(0)) &&
          same(other->gain, figures.gain)) {
        if (!(rank(error, distance) < rank(other->error, other->distance))) return;
        kept.erase(other);
        break;
      }
    }
    const auto key = rank(error, distance);
    const auto at = std::upper_bound(
        kept.begin(), kept.end(), key,
        [&](const auto& k, const StageCandidate& c) { return k < rank(c.error, c.distance); });
    if (at - kept.begin() >= static_cast<std::ptrdiff_t>(kKeptStageCombinations)) return;
    kept.insert(at, StageCandidate{values, section_of(stage, figures), figures.gain, error,
                                   distance});
    if (kept.size() > kKeptStageCombinations) kept.pop_back();
  };
  for (const std::vector<double>& start : choices) {
    int resistor_steps = search_steps(resistors);
    int capacitor_steps = search_steps(capacitors);
    auto lists = candidate_lists(topology, start, start, bias, resistors, capacitors,
                                 capacitors_fixed, resistor_steps, capacitor_steps);
    while (combinations(lists) > most && resistor_steps + capacitor_steps > 2) {
      (resistor_steps >= capacitor_steps && resistor_steps > 1 ? resistor_steps
                                                               : capacitor_steps) -= 1;
      lists = candidate_lists(topology, start, start, bias, resistors, capacitors,
                              capacitors_fixed, resistor_steps, capacitor_steps);
    }
    // The distance from the ideal values of every part a choice moves.
    each_combination(lists, start, [&](const std::vector<double>& values) {
      double distance = 0;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (ideal[i] > 0 && i != bias) distance += log_distance(values[i], ideal[i]);
      }
      keep(values, distance);
    });
  }
  double nearest_distance = 0;
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    if (ideal[i] > 0 && i != bias) nearest_distance += log_distance(nearest[i], ideal[i]);
  }
  const StageSection figures = topology.section(nearest);
  kept.insert(kept.begin(), StageCandidate{nearest, section_of(stage, figures), figures.gain,
                                           stage_error(stage, figures), nearest_distance});
  return kept;
}

}  // namespace zeld
