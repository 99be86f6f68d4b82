#include "alternatives/best_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"

namespace zeld {
namespace {

constexpr std::size_t kLeaders = 8;

// One combination of the values of a stage: Ra (R), Rb, Cg (C), Cf.
struct StageChoice {
  std::array<float, 4> values;
  Section section;
  double distance;  // sum of |ln(value / ideal)|
};

struct Ranked {
  double f_3db_error;
  double shape;
  double distance;
  std::size_t sequence;
  std::vector<std::size_t> picks;  // one StageChoice index per stage

  // Figures that differ by less than their grain are equal: the -3 dB search
  // is exact to a relative 1e-9, and sums taken in another order differ in
  // their last digits. Such ties (a pair's two resistors swapped, say) go to
  // the first combination in the order of the candidates.
  auto key() const {
    return std::tuple{on_grain(f_3db_error, kFrequencyGrain), on_grain(shape, kFigureGrain),
                      on_grain(distance, kFigureGrain), sequence};
  }
};

Section section_of(const StageParts& stage, const std::array<float, 4>& v) {
  const std::array<double, 4> values{v[0], v[1], v[2], v[3]};
  const ClosedFormStage form = stage.kind == SectionKind::Real
                                   ? ClosedFormStage{SectionKind::Real, 0, -1, 2, -1}
                                   : ClosedFormStage{SectionKind::Pair, 0, 1, 2, 3};
  return closed_form_section(form, values);
}

double log_distance(float value, float ideal) {
  return std::fabs(std::log(static_cast<double>(value) / static_cast<double>(ideal)));
}

// Every combination of the stage's candidate values whose section keeps
// within `allowance` of the target Q, in the order of the candidates.
std::vector<StageChoice> stage_choices(const StageParts& stage, const SectionTarget& target,
                                       const PartCandidates& candidates, const DesignSheet& ideal,
                                       double allowance) {
  const bool pair = stage.kind == SectionKind::Pair;
  const std::vector<float> single{1};
  const std::vector<float>& ra = candidates.r[stage.r_a];
  const std::vector<float>& rb = pair ? candidates.r[stage.r_b] : single;
  const std::vector<float>& cg = candidates.c[stage.c_ground];
  const std::vector<float>& cf = pair ? candidates.c[stage.c_feedback] : single;
  std::vector<StageChoice> choices;
  for (const float a : ra) {
    for (const float b : rb) {
      for (const float g : cg) {
        for (const float f : cf) {
          const std::array<float, 4> v{a, b, g, f};
          const Section section = section_of(stage, v);
          if (pair && !within_allowance(std::fabs(*section.q / target.q - 1), allowance)) continue;
          double distance = log_distance(a, ideal.ideal_r[stage.r_a]) +
                            log_distance(g, ideal.ideal_c[stage.c_ground]);
          if (pair) {
            distance += log_distance(b, ideal.ideal_r[stage.r_b]) +
                        log_distance(f, ideal.ideal_c[stage.c_feedback]);
          }
          choices.push_back({v, section, distance});
        }
      }
    }
  }
  return choices;
}

void place(const StageParts& stage, const std::array<float, 4>& v, DesignSheet& sheet) {
  sheet.chosen_r[stage.r_a] = v[0];
  sheet.chosen_c[stage.c_ground] = v[2];
  if (stage.kind == SectionKind::Pair) {
    sheet.chosen_r[stage.r_b] = v[1];
    sheet.chosen_c[stage.c_feedback] = v[3];
  }
}

std::vector<double> chosen_part_values(FilterOrder order, const DesignSheet& sheet) {
  return part_values(classic_cascade(order, sheet), ValueSet::Chosen);
}

void keep_leader(std::vector<Ranked>& leaders, Ranked candidate) {
  const auto at =
      std::upper_bound(leaders.begin(), leaders.end(), candidate,
                       [](const Ranked& a, const Ranked& b) { return a.key() < b.key(); });
  if (at - leaders.begin() >= static_cast<std::ptrdiff_t>(kLeaders)) return;
  leaders.insert(at, std::move(candidate));
  if (leaders.size() > kLeaders) leaders.pop_back();
}

}  // namespace

int search_steps(const ValueLadder& ladder) {
  if (ladder.size() < 2) return kLeastSearchSteps;
  const double decades = std::log10(static_cast<double>(ladder.values().back()) /
                                    static_cast<double>(ladder.values().front()));
  const double steps_per_decade = static_cast<double>(ladder.size() - 1) / decades;
  const auto steps = static_cast<int>(std::lround(steps_per_decade * 2 / 24));
  return std::clamp(steps, kLeastSearchSteps, kMostSearchSteps);
}

double shape_error(const std::vector<SectionTarget>& targets, std::span<const Section> sections) {
  double error = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (targets[i].kind == SectionKind::Pair) {
      error = std::max(error, std::fabs(*sections[i].q / targets[i].q - 1));
    }
  }
  if (targets.size() == 2) {
    const double ratio =
        (sections[0].f0_hz / sections[1].f0_hz) / (targets[0].f0_hz / targets[1].f0_hz);
    error = std::max(error, std::fabs(ratio - 1));
  }
  return error;
}

void choose_best_fit(FilterOrder order, const std::vector<SectionTarget>& targets,
                     const PartCandidates& candidates, const DesignSheet& nearest,
                     const ValueLadder& resistors, DesignSheet& sheet) {
  const auto& stages = stages_of(order);
  const double allowance = std::max(
      kShapeAllowance,
      shape_error(
          targets,
          AcResponse(make_circuit(classic_cascade(order, nearest), ValueSet::Chosen)).sections()));
  // The -3 dB point aims at the request in every alignment; the shape is the
  // alignment's own.
  const double target_f_3db = static_cast<double>(nearest.cutoff_hz);

  std::vector<std::vector<StageChoice>> choices;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    choices.push_back(stage_choices(stages[i], targets[i], candidates, sheet, allowance));
  }
  // Every combination of the stages' choices, the first stage's slowest.
  std::vector<Ranked> leaders;
  std::vector<std::size_t> picks(stages.size(), 0);
  std::size_t sequence = 0;
  const auto empty =
      std::any_of(choices.begin(), choices.end(), [](const auto& list) { return list.empty(); });
  while (!empty) {
    std::array<Section, 2> picked;
    double distance = 0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
      picked[i] = choices[i][picks[i]].section;
      distance += choices[i][picks[i]].distance;
    }
    const std::span<const Section> sections(picked.data(), stages.size());
    const double shape = shape_error(targets, sections);
    if (within_allowance(shape, allowance)) {
      const double error = std::fabs(sections_f_3db_hz(sections) / target_f_3db - 1);
      keep_leader(leaders, {error, shape, distance, sequence, picks});
    }
    ++sequence;
    std::size_t stage = stages.size();
    while (stage > 0 && ++picks[stage - 1] == choices[stage - 1].size()) picks[--stage] = 0;
    if (stage == 0) break;
  }

  sheet.chosen_r = nearest.chosen_r;
  sheet.chosen_c = nearest.chosen_c;
  if (leaders.empty()) return;
  // The leaders ranked again by the -3 dB search of the circuit itself.
  AcResponse response(make_circuit(classic_cascade(order, nearest), ValueSet::Chosen));
  for (Ranked& leader : leaders) {
    DesignSheet trial = nearest;
    for (std::size_t i = 0; i < stages.size(); ++i) {
      place(stages[i], choices[i][leader.picks[i]].values, trial);
    }
    balance_bias(order, trial.chosen_r);
    try {
      response.set_values(chosen_part_values(order, trial));
      leader.f_3db_error = std::fabs(response.f_3db_hz() / target_f_3db - 1);
    } catch (const AnalysisError&) {  // no -3 dB point within the search range
      leader.f_3db_error = std::numeric_limits<double>::infinity();
    }
  }
  const auto best =
      std::min_element(leaders.begin(), leaders.end(),
                       [](const Ranked& a, const Ranked& b) { return a.key() < b.key(); });
  if (std::isinf(best->f_3db_error)) return;  // none the search can place: keep the nearest
  for (std::size_t i = 0; i < stages.size(); ++i) {
    place(stages[i], choices[i][best->picks[i]].values, sheet);
  }
  balance_bias(order, sheet.chosen_r);
  for (const StageParts& stage : stages_of(order)) {
    sheet.chosen_r[stage.r_bias] = resistors.nearest(sheet.chosen_r[stage.r_bias]);
  }
}

}  // namespace zeld
