#include "alternatives/joint_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zeld {
namespace {

// The search, stage by stage in the order that narrows the bound fastest:
// the stages whose candidates differ most first.
class Search {
 public:
  Search(const std::vector<StageDeviations>& stages, double allowance, double bound,
         const RippleLimit* ripple)
      : stages_(stages), allowance_(allowance), best_(bound), ripple_(ripple) {
    points_ = stages.front().points;
    order_.resize(stages.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::vector<double> spread(stages.size(), 0.0);
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const auto [low, high] = std::minmax_element(stages[s].at.begin(), stages[s].at.end());
      spread[s] = *high - *low;
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return spread[a] > spread[b]; });
    // What the stages from depth d on can add, at least and at most, at
    // each point (the cutoff's sum last).
    const std::size_t depth = stages.size();
    const std::size_t width = points_ + 1;
    low_.assign((depth + 1) * width, 0.0);
    high_.assign((depth + 1) * width, 0.0);
    for (std::size_t d = depth; d-- > 0;) {
      const StageDeviations& stage = stages[order_[d]];
      for (std::size_t p = 0; p < width; ++p) {
        double least = std::numeric_limits<double>::infinity();
        double most = -least;
        for (std::size_t c = 0; c < stage.candidates(); ++c) {
          const double value = p < points_ ? stage.at[c * points_ + p] : stage.cutoff[c];
          least = std::min(least, value);
          most = std::max(most, value);
        }
        low_[d * width + p] = low_[(d + 1) * width + p] + least;
        high_[d * width + p] = high_[(d + 1) * width + p] + most;
      }
    }
    partial_.assign((depth + 1) * width, 0.0);
    picks_.assign(depth, 0);
    // The points where the stages differ most first: there the bound
    // reaches the best found soonest.
    point_order_.resize(points_);
    std::iota(point_order_.begin(), point_order_.end(), 0);
    std::stable_sort(point_order_.begin(), point_order_.end(), [&](std::size_t a, std::size_t b) {
      return high_[a] - low_[a] > high_[b] - low_[b];
    });
  }

  std::optional<JointFit> run() {
    descend(0);
    if (!found_) return std::nullopt;
    return JointFit{found_picks_, best_};
  }

 private:
  // The least worst deviation any completion of the partial sums at depth
  // `d` can reach; infinite where none keeps the cutoff's sum in bounds.
  double bound_at(std::size_t d) const {
    const std::size_t width = points_ + 1;
    const double* sum = &partial_[d * width];
    const double* low = &low_[d * width];
    const double* high = &high_[d * width];
    if (sum[points_] + low[points_] > allowance_ || sum[points_] + high[points_] < -allowance_) {
      return std::numeric_limits<double>::infinity();
    }
    if (ripple_ != nullptr) {
      // The ripple is at least the highest of the points' least gains less
      // the lowest of their greatest.
      double least_high = -std::numeric_limits<double>::infinity();
      double most_low = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < ripple_->points.size(); ++k) {
        const std::size_t p = ripple_->points[k];
        least_high = std::max(least_high, ripple_->ideal_db[k] + sum[p] + low[p]);
        most_low = std::min(most_low, ripple_->ideal_db[k] + sum[p] + high[p]);
      }
      if (least_high - most_low > ripple_->limit_db) return std::numeric_limits<double>::infinity();
    }
    double bound = 0;
    for (const std::size_t p : point_order_) {
      bound = std::max({bound, sum[p] + low[p], -(sum[p] + high[p])});
      if (bound >= best_) return bound;  // pruned already: the rest cannot lower it
    }
    return bound;
  }

  void descend(std::size_t d) {
    const std::size_t width = points_ + 1;
    if (d == stages_.size()) {
      const double* sum = &partial_[d * width];
      double worst = 0;
      for (std::size_t p = 0; p < points_; ++p) worst = std::max(worst, std::fabs(sum[p]));
      if (worst < best_ && std::fabs(sum[points_]) <= allowance_ &&
          (ripple_ == nullptr ||
           ripple_db(*ripple_, std::span<const double>(sum, points_)) <= ripple_->limit_db)) {
        best_ = worst;
        found_ = true;
        found_picks_.assign(stages_.size(), 0);
        for (std::size_t k = 0; k < stages_.size(); ++k) found_picks_[order_[k]] = picks_[k];
      }
      return;
    }
    const StageDeviations& stage = stages_[order_[d]];
    // The candidates in the order of their bounds: the likeliest first.
    std::vector<std::pair<double, std::size_t>> ranked;
    ranked.reserve(stage.candidates());
    for (std::size_t c = 0; c < stage.candidates(); ++c) {
      if (++nodes_ > kMostSearchNodes) return;  // the budget spent: the best found stands
      add(d, stage, c);
      const double bound = bound_at(d + 1);
      if (bound < best_) ranked.emplace_back(bound, c);
    }
    std::stable_sort(ranked.begin(), ranked.end());
    for (const auto& [bound, c] : ranked) {
      if (bound >= best_) break;
      add(d, stage, c);
      picks_[d] = c;
      descend(d + 1);
    }
  }

  void add(std::size_t d, const StageDeviations& stage, std::size_t c) {
    const std::size_t width = points_ + 1;
    const double* from = &partial_[d * width];
    double* to = &partial_[(d + 1) * width];
    const double* at = &stage.at[c * points_];
    for (std::size_t p = 0; p < points_; ++p) to[p] = from[p] + at[p];
    to[points_] = from[points_] + stage.cutoff[c];
  }

  const std::vector<StageDeviations>& stages_;
  double allowance_;
  double best_;
  const RippleLimit* ripple_;
  std::size_t points_ = 0;
  std::vector<std::size_t> order_;
  std::vector<double> low_, high_, partial_;
  std::vector<std::size_t> picks_;
  std::vector<std::size_t> point_order_;
  bool found_ = false;
  std::size_t nodes_ = 0;
  std::vector<std::size_t> found_picks_;
};

// From the first candidates, each stage in turn takes the candidate that
// lowers the worst deviation most while the cutoff's sum keeps within the
// allowance, until a round changes none: a good combination to bound the
// search with, found in a few passes.
std::optional<JointFit> greedy_fit(const std::vector<StageDeviations>& stages, double allowance,
                                   const RippleLimit* ripple) {
  std::vector<std::size_t> picks(stages.size(), 0);
  const std::size_t points = stages.front().points;
  std::vector<double> sums(points);
  const auto accepted = [&](const std::vector<std::size_t>& trial) {
    if (ripple == nullptr) return true;
    for (std::size_t p = 0; p < points; ++p) {
      sums[p] = 0;
      for (std::size_t s = 0; s < stages.size(); ++s) sums[p] += stages[s].at[trial[s] * points + p];
    }
    return ripple_db(*ripple, sums) <= ripple->limit_db;
  };
  const auto within = [&](const std::vector<std::size_t>& trial) {
    return std::fabs(cutoff_sum_db(stages, trial)) <= allowance && accepted(trial);
  };
  bool feasible = within(picks);
  double best = feasible ? worst_deviation_db(stages, picks) : std::numeric_limits<double>::infinity();
  double best_cutoff = std::fabs(cutoff_sum_db(stages, picks));
  constexpr int kMostRounds = 8;
  for (int round = 0; round < kMostRounds; ++round) {
    bool changed = false;
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const std::size_t kept = picks[s];
      std::size_t best_pick = kept;
      for (std::size_t c = 0; c < stages[s].candidates(); ++c) {
        if (c == kept) continue;
        picks[s] = c;
        const double cutoff = std::fabs(cutoff_sum_db(stages, picks));
        if (cutoff <= allowance) {
          const double worst = worst_deviation_db(stages, picks);
          if ((!feasible || worst < best) && accepted(picks)) {
            feasible = true;
            best = worst;
            best_pick = c;
            changed = true;
          }
        } else if (!feasible && cutoff < best_cutoff) {
          best_cutoff = cutoff;  // toward the allowance first
          best_pick = c;
          changed = true;
        }
      }
      picks[s] = best_pick;
    }
    if (!changed) break;
  }
  if (!feasible) return std::nullopt;
  return JointFit{picks, best};
}

}  // namespace

double ripple_db(const RippleLimit& limit, std::span<const double> sums) {
  double highest = -std::numeric_limits<double>::infinity();
  double lowest = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < limit.points.size(); ++k) {
    const double db = limit.ideal_db[k] + sums[limit.points[k]];
    highest = std::max(highest, db);
    lowest = std::min(lowest, db);
  }
  return limit.points.empty() ? 0 : highest - lowest;
}

std::optional<JointFit> least_worst_deviation(const std::vector<StageDeviations>& stages,
                                              double cutoff_allowance_db, double bound_db,
                                              const RippleLimit* ripple) {
  if (stages.empty()) return std::nullopt;
  // A greedy pass first: its combination bounds the search, which then looks
  // only for better ones.
  std::optional<JointFit> greedy = greedy_fit(stages, cutoff_allowance_db, ripple);
  if (greedy && !(greedy->worst_db < bound_db)) greedy.reset();
  const double bound = greedy ? greedy->worst_db : bound_db;
  std::optional<JointFit> searched = Search(stages, cutoff_allowance_db, bound, ripple).run();
  return searched ? searched : greedy;
}

double worst_deviation_db(const std::vector<StageDeviations>& stages,
                          const std::vector<std::size_t>& picks) {
  double worst = 0;
  for (std::size_t p = 0; p < stages.front().points; ++p) {
    double sum = 0;
    for (std::size_t s = 0; s < stages.size(); ++s) sum += stages[s].at[picks[s] * stages[s].points + p];
    worst = std::max(worst, std::fabs(sum));
  }
  return worst;
}

double cutoff_sum_db(const std::vector<StageDeviations>& stages,
                     const std::vector<std::size_t>& picks) {
  double sum = 0;
  for (std::size_t s = 0; s < stages.size(); ++s) sum += stages[s].cutoff[picks[s]];
  return sum;
}

}  // namespace zeld
