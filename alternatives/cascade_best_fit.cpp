#include "alternatives/cascade_best_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <tuple>

#include "alternatives/alignment.h"
#include "alternatives/best_fit.h"
#include "alternatives/cascade_design.h"
#include "alternatives/joint_fit.h"
#include "alternatives/stage_candidates.h"
#include "analysis/half_power.h"
#include "analysis/passband.h"
#include "cascade/prototype.h"

namespace zeld {
namespace {

constexpr int kMostRounds = 8;
constexpr int kPointsPerOctave = 12;
// Beside each pair's f0, this many points either way, 1 / (4 Q) apart: its
// peak is about 1 / Q wide.
constexpr int kPeakPoints = 6;
// The pass band searched from this far below the lowest f0 or the cutoff
// (above, for a high-pass).
constexpr double kPassbandReach = 10;
// Where the linear reading of the cutoff's deviation misjudges the figure,
// the allowance is halved this many times before the fit gives it up.
constexpr int kAllowanceHalvings = 4;
// How far inside its allowance the fit holds a ripple it reads on its grid.
constexpr double kRippleMarginDb = 0.01;

// A stage's gain in dB at `f_hz` with the section f0, Q (a pair's) and gain.
double section_db(const CascadeStage& stage, double f0_hz, double q, double gain, double f_hz) {
  return 20 * std::log10(std::fabs(gain)) -
         10 * std::log10(section_loss(stage.kind, stage.type, f0_hz, q, f_hz));
}

double target_db(const CascadeStage& stage, double f_hz) {
  return section_db(stage, stage.f0_hz, stage.q.value_or(0), stage.gain, f_hz);
}

double ideal_db(const Cascade& cascade, double f_hz) {
  double db = 0;
  for (const CascadeStage& stage : cascade.stages) db += target_db(stage, f_hz);
  return db;
}

double default_edge(const Cascade& cascade) {
  return cascade.type == FilterType::Lowpass ? 2 * cascade.cutoff_hz : cascade.cutoff_hz / 2;
}

// The frequencies judged: the pass band from a decade beyond the lowest f0
// (or the cutoff) to the edge, kPointsPerOctave an octave, and the points
// about each pair's peak within that span. The cutoff is the first.
std::vector<double> fit_grid(const Cascade& cascade, double edge_hz) {
  const bool lowpass = cascade.type == FilterType::Lowpass;
  double reach = cascade.cutoff_hz;
  for (const CascadeStage& stage : cascade.stages) {
    if (stage.kind == SectionKind::Flat) continue;
    reach = lowpass ? std::min(reach, stage.f0_hz) : std::max(reach, stage.f0_hz);
  }
  const double low = lowpass ? reach / kPassbandReach : edge_hz;
  const double high = lowpass ? edge_hz : reach * kPassbandReach;
  std::vector<double> grid{cascade.cutoff_hz};
  const int count = static_cast<int>(std::ceil(std::log2(high / low) * kPointsPerOctave));
  for (int i = 0; i <= count; ++i) grid.push_back(low * std::pow(high / low, double(i) / count));
  for (const CascadeStage& stage : cascade.stages) {
    if (stage.kind != SectionKind::Pair) continue;
    for (int k = -kPeakPoints; k <= kPeakPoints; ++k) {
      const double f = stage.f0_hz * (1 + k / (4 * *stage.q));
      if (f >= low && f <= high) grid.push_back(f);
    }
  }
  return grid;
}

// What a deviation counts at each point: in full where the ideal response
// is within 3 dB of its passband gain, beyond in proportion to the
// attenuation (a dB at -30 dB counts as a tenth of a dB at -3 dB): the same
// share of the attenuation.
std::vector<double> deviation_weights(const Cascade& cascade, const std::vector<double>& grid) {
  const double passband = 20 * std::log10(std::fabs(cascade.gain()));
  std::vector<double> weights;
  for (const double f : grid) {
    const double attenuation = passband - ideal_db(cascade, f);
    weights.push_back(attenuation > kHalfPowerDb ? kHalfPowerDb / attenuation : 1.0);
  }
  return weights;
}

// Each candidate's deviation from the stage's ideal response at each point,
// and at the cutoff against the pass band (the response's shape there).
StageDeviations deviations_of(const CascadeStage& stage,
                              const std::vector<StageCandidate>& candidates,
                              const std::vector<double>& grid, const std::vector<double>& weights) {
  StageDeviations table;
  table.points = grid.size();
  std::vector<double> ideal;
  for (const double f : grid) ideal.push_back(target_db(stage, f));
  const double ideal_passband = 20 * std::log10(std::fabs(stage.gain));
  for (const StageCandidate& candidate : candidates) {
    const double f0 = candidate.section.f0_hz;
    const double q = candidate.section.q.value_or(0);
    for (std::size_t p = 0; p < grid.size(); ++p) {
      table.at.push_back(weights[p] * (section_db(stage, f0, q, candidate.gain, grid[p]) - ideal[p]));
    }
    const double passband = 20 * std::log10(std::fabs(candidate.gain)) - ideal_passband;
    table.cutoff.push_back(table.at[table.at.size() - grid.size()] / weights[0] - passband);
  }
  return table;
}

// The cutoff figure's relative error of the sections (a gain stage's left
// out): a rippling response's passband edge against the cutoff, else the
// -3 dB point against the prototype's.
double cutoff_error(const Cascade& cascade, std::vector<Section> sections, double target) {
  std::erase_if(sections, [](const Section& s) { return s.kind == SectionKind::Flat; });
  return cascade.ripple_db
             ? std::fabs(sections_passband_edge_hz(sections, cascade.type, *cascade.ripple_db) /
                             cascade.cutoff_hz -
                         1)
             : std::fabs(sections_f_3db_hz(sections, cascade.type) / target - 1);
}

double shape_error(const Cascade& cascade, const std::vector<Section>& sections) {
  double error = 0;
  const double first_scale = sections.front().f0_hz / cascade.stages.front().f0_hz;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const CascadeStage& stage = cascade.stages[i];
    if (stage.kind == SectionKind::Flat) continue;
    if (stage.kind == SectionKind::Pair) {
      error = std::max(error, std::fabs(*sections[i].q / *stage.q - 1));
    }
    error = std::max(error, std::fabs(sections[i].f0_hz / stage.f0_hz / first_scale - 1));
  }
  return error;
}

using Candidates = std::vector<std::vector<StageCandidate>>;

std::vector<Section> sections_of(const Candidates& candidates,
                                 const std::vector<std::size_t>& picks) {
  std::vector<Section> sections;
  for (std::size_t i = 0; i < picks.size(); ++i) sections.push_back(candidates[i][picks[i]].section);
  return sections;
}

// The stages in turn, from the nearest values, take the candidate that
// brings the cutoff figure nearest the request among those whose shape and
// gain keep within the nearest values' errors or kShapeAllowance.
std::vector<std::size_t> toward_cutoff(const Cascade& cascade, const Candidates& candidates,
                                       double target) {
  std::vector<std::size_t> picks(candidates.size(), 0);
  std::vector<Section> sections = sections_of(candidates, picks);
  const auto gain_error = [&](const std::vector<std::size_t>& trial) {
    double gain = 1;
    for (std::size_t i = 0; i < trial.size(); ++i) gain *= candidates[i][trial[i]].gain;
    return std::fabs(gain / cascade.gain() - 1);
  };
  const double allowance = std::max(kShapeAllowance, shape_error(cascade, sections));
  const double gain_allowance = std::max(kShapeAllowance, gain_error(picks));
  const auto key = [&](const std::vector<std::size_t>& trial) {
    const double shape = shape_error(cascade, sections);
    double distance = 0;
    for (std::size_t i = 0; i < trial.size(); ++i) distance += candidates[i][trial[i]].distance;
    const double error = within_allowance(shape, allowance) &&
                                 within_allowance(gain_error(trial), gain_allowance)
                             ? cutoff_error(cascade, sections, target)
                             : std::numeric_limits<double>::infinity();
    return std::tuple{on_grain(error, kFrequencyGrain), on_grain(shape, kFigureGrain),
                      on_grain(distance, kFigureGrain)};
  };
  auto best = key(picks);
  for (int round = 0; round < kMostRounds; ++round) {
    bool changed = false;
    for (std::size_t stage = 0; stage < candidates.size(); ++stage) {
      std::size_t best_pick = picks[stage];
      for (std::size_t j = 0; j < candidates[stage].size(); ++j) {
        if (j == best_pick) continue;
        picks[stage] = j;
        sections[stage] = candidates[stage][j].section;
        const auto trial = key(picks);
        if (trial < best) {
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
  return picks;
}

// The fit's objective: the cutoff figure beyond the allowance, a rippling
// response's ripple beyond what its class allows, then the worst deviation.
struct Objective {
  double beyond;
  double ripple_beyond;
  double worst_db;
  auto key() const {
    return std::tuple{on_grain(beyond, kFrequencyGrain), on_grain(ripple_beyond, kFigureGrain),
                      on_grain(worst_db, kFigureGrain)};
  }
};

std::vector<double> sums_of(const std::vector<StageDeviations>& deviations,
                            const std::vector<std::size_t>& picks) {
  std::vector<double> sums(deviations.front().points, 0.0);
  for (std::size_t s = 0; s < deviations.size(); ++s) {
    for (std::size_t p = 0; p < sums.size(); ++p) {
      sums[p] += deviations[s].at[picks[s] * deviations[s].points + p];
    }
  }
  return sums;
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
                             const ValueLadder& capacitors, bool capacitors_fixed,
                             double edge_hz, double class_pct) {
  if (edge_hz <= 0) edge_hz = default_edge(cascade);
  Candidates candidates;
  for (const CascadeStage& stage : cascade.stages) {
    candidates.push_back(stage_candidates(cascade, stage, resistors, capacitors, capacitors_fixed));
  }
  const std::vector<double> grid = fit_grid(cascade, edge_hz);
  const std::vector<double> weights = deviation_weights(cascade, grid);
  std::vector<StageDeviations> deviations;
  for (std::size_t s = 0; s < candidates.size(); ++s) {
    deviations.push_back(deviations_of(cascade.stages[s], candidates[s], grid, weights));
  }
  const double target =
      cascade_figures(cascade, cascade_values(cascade, ValueSet::Ideal)).target_3db_hz;
  // A rippling response's ripple on the grid's pass band (the weights are 1
  // within 3 dB of the passband gain), held a little inside what its class
  // allows: the grid's points may miss the peaks' tops by that much.
  std::optional<RippleLimit> ripple_limit;
  if (cascade.ripple_db) {
    RippleLimit limit;
    for (std::size_t p = 0; p < grid.size(); ++p) {
      const bool inside = cascade.type == FilterType::Lowpass ? grid[p] <= cascade.cutoff_hz
                                                              : grid[p] >= cascade.cutoff_hz;
      if (inside) {
        limit.points.push_back(p);
        limit.ideal_db.push_back(ideal_db(cascade, grid[p]));
      }
    }
    limit.limit_db = *cascade.ripple_db + ripple_allowance_db(class_pct) - kRippleMarginDb;
    ripple_limit = limit;
  }
  const auto objective = [&](const std::vector<std::size_t>& picks) {
    const double error = cutoff_error(cascade, sections_of(candidates, picks), target);
    const double ripple = ripple_limit ? ripple_db(*ripple_limit, sums_of(deviations, picks)) : 0;
    return Objective{std::isnan(error) ? std::numeric_limits<double>::infinity()
                                       : std::max(0.0, error - kCutoffAllowance),
                     ripple_limit ? std::max(0.0, ripple - ripple_limit->limit_db) : 0,
                     worst_deviation_db(deviations, picks)};
  };

  std::vector<std::size_t> best_picks(candidates.size(), 0);  // the nearest values
  Objective best = objective(best_picks);
  // The cutoff's allowance in dB: the ideal response's slope there times the
  // relative allowance.
  const double h = 1e-4;
  const double slope = std::fabs(ideal_db(cascade, cascade.cutoff_hz * (1 + h)) -
                                 ideal_db(cascade, cascade.cutoff_hz * (1 - h))) /
                       (2 * h);
  const auto search = [&](const RippleLimit* accept) {
    double allowance_db = slope * kCutoffAllowance;
    for (int attempt = 0; attempt <= kAllowanceHalvings; ++attempt, allowance_db /= 2) {
      const bool bounded = best.beyond == 0 && (best.ripple_beyond == 0 || accept == nullptr);
      const double bound = bounded ? best.worst_db : std::numeric_limits<double>::infinity();
      const auto fit = least_worst_deviation(deviations, allowance_db, bound, accept);
      if (!fit) break;  // nothing better keeps the cutoff
      const Objective found = objective(fit->picks);
      if (found.key() < best.key()) {
        best = found;
        best_picks = fit->picks;
      }
      if (found.beyond == 0) break;
    }
  };
  // A rippling response first within its ripple, then, where none is, as
  // near the ideal as it comes.
  if (ripple_limit) search(&*ripple_limit);
  if (!ripple_limit || best.ripple_beyond > 0 || best.beyond > 0) search(nullptr);
  if (best.beyond > 0) {
    const auto picks = toward_cutoff(cascade, candidates, target);
    const Objective found = objective(picks);
    if (found.key() < best.key()) best_picks = picks;
  }

  for (std::size_t stage = 0; stage < candidates.size(); ++stage) {
    const auto indices = stage_part_indices(cascade, cascade.stages[stage]);
    const std::vector<double>& values = candidates[stage][best_picks[stage]].values;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (indices[i]) cascade.parts[*indices[i]].chosen = values[i];
    }
  }
  balance_chosen_bias(cascade, resistors);
}

double worst_passband_deviation_db(const Cascade& cascade, double edge_hz) {
  if (edge_hz <= 0) edge_hz = default_edge(cascade);
  const std::vector<double> grid = fit_grid(cascade, edge_hz);
  const std::vector<double> weights = deviation_weights(cascade, grid);
  double worst = 0;
  for (std::size_t p = 0; p < grid.size(); ++p) {
    const double f = grid[p];
    double db = 0;
    for (const CascadeStage& stage : cascade.stages) {
      const StageSection section =
          topology_of(stage).section(stage_values(cascade, stage, ValueSet::Chosen));
      db += section_db(stage, section.f0_hz, section.q, section.gain, f);
    }
    worst = std::max(worst, weights[p] * std::fabs(db - ideal_db(cascade, f)));
  }
  return worst;
}

}  // namespace zeld
