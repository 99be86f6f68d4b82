// The combination of stage candidates whose response lies nearest the ideal
// one, searched over every combination at once.
//
// A stage's deviation from its ideal response at a frequency, in dB, adds to
// the others': the cascade's deviation there is their sum. So the worst
// deviation of a combination over a grid of frequencies is bounded, while
// some stages are still open, by the partial sum and the least and greatest
// each open stage can add; a branch and bound over the stages then finds the
// combination of least worst deviation without trying them all, and misses
// none that is better.
//
// The cutoff is a constraint beside it: a second sum, the deviation at the
// cutoff against the deviation in the passband (the response's shape there,
// its gain apart), held within an allowance.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zeld {

// The most partial combinations one search weighs before it stops with the
// best it has found: the designs' searches weigh some hundreds as a rule and
// a few hundred thousand at most (a thousand requests of orders 1 to 10),
// so this bounds the time of any other without cutting theirs short.
inline constexpr std::size_t kMostSearchNodes = 4'000'000;

struct StageDeviations {
  std::size_t points = 0;       // frequencies of the grid
  std::vector<double> at;       // dB, candidate by candidate, `points` each
  std::vector<double> cutoff;   // dB, one per candidate: the cutoff's sum
  std::size_t candidates() const { return cutoff.size(); }
};

// A pass band's ripple held within a limit: at the grid's points `points`
// (indices), where the ideal response is `ideal_db`, the highest gain of
// the combination less its lowest stays within `limit_db`. Bounded like the
// deviation: the open stages' least and greatest additions at each point.
struct RippleLimit {
  std::vector<std::size_t> points;
  std::vector<double> ideal_db;
  double limit_db = 0;
};

// The ripple of summed deviations `sums` over the limit's points.
double ripple_db(const RippleLimit& limit, std::span<const double> sums);

struct JointFit {
  std::vector<std::size_t> picks;  // a candidate of each stage
  double worst_db = 0;             // the largest |deviation| over the grid
};

// The combination of least worst deviation below `bound_db` whose cutoff sum
// lies within +-`cutoff_allowance_db`; none where no combination does (or
// none is found within kMostSearchNodes). A greedy pass from the first
// candidates bounds the search first. Every stage has at least one candidate
// and the same number of points.
std::optional<JointFit> least_worst_deviation(const std::vector<StageDeviations>& stages,
                                              double cutoff_allowance_db, double bound_db,
                                              const RippleLimit* ripple = nullptr);

// The worst deviation and the cutoff sum of one combination.
double worst_deviation_db(const std::vector<StageDeviations>& stages,
                          const std::vector<std::size_t>& picks);
double cutoff_sum_db(const std::vector<StageDeviations>& stages,
                     const std::vector<std::size_t>& picks);

}  // namespace zeld
