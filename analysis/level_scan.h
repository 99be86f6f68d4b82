// A walk along a response on log f, dense where its poles make it change
// fast, that finds every frequency where it crosses a level: the one way the
// -3 dB point, a rippling pass band's edge and its dips are read.
#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "analysis/root_search.h"
#include "analysis/section.h"

namespace zeld {

// The points of ln f from `from_log` to `to_log` (either way round) a scan
// visits: never more than a quarter of the distance in ln f to the nearest
// pole of `sections` apart, a pair's distance counted as at least 1/(2Q) (the
// half width of its peak), and at most 0.25 apart anywhere (about nine points
// a decade). The first point is `from_log`, the last `to_log`.
std::vector<double> scan_points(std::span<const Section> sections, double from_log, double to_log);
// The same into `points`, whose room is used again.
void scan_points_into(std::vector<double>& points, std::span<const Section> sections,
                      double from_log, double to_log);

// Where the walk looks beyond the poles: a sixteenth of the lowest f0 up to
// sixteen times the highest, within [lowest_hz, highest_hz].
struct ScanRange {
  double from_log;
  double to_log;
};
ScanRange scan_range(std::span<const Section> sections, double lowest_hz, double highest_hz);

// One crossing of a level: its ln f, and whether the response falls through
// the level there as f rises.
struct LevelCrossing {
  double log_f;
  bool falling;
};

// The lowest point of `g` in [a, b] by golden-section search to an absolute
// `tolerance` in the argument: its argument and value.
template <typename Function>
std::pair<double, double> lowest_point(const Function& g, double a, double b,
                                       double tolerance = 1e-12) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - ratio * (b - a);
  double x2 = a + ratio * (b - a);
  double g1 = g(x1);
  double g2 = g(x2);
  for (int step = 0; step < 200 && b - a > tolerance; ++step) {
    if (g1 < g2) {
      b = x2;
      x2 = x1;
      g2 = g1;
      x1 = b - ratio * (b - a);
      g1 = g(x1);
    } else {
      a = x1;
      x1 = x2;
      g1 = g2;
      x2 = a + ratio * (b - a);
      g2 = g(x2);
    }
  }
  return g1 < g2 ? std::pair{x1, g1} : std::pair{x2, g2};
}

// Walks `points` (ln f, in the order to walk them) with `excess(ln f)`,
// above zero where the response is above the level, and calls
// `found(LevelCrossing)` for each crossing in walking order, refined to 1e-11
// in ln f; `found` returns false to stop the walk. A dip or a peak between
// two points that reaches through the level without a point beyond it (a
// sample's local extreme within `near` of the level) is refined and its two
// crossings found too.
template <typename Excess, typename Found>
void walk_crossings(const Excess& excess, std::span<const double> points, double near,
                    Found found) {
  if (points.empty()) return;
  const auto refine = [&](double a, double b, double ga, double gb) {
    return brent_root(excess, a, b, ga, gb, 1e-11, 1e-12);
  };
  // Reports the crossing between a and b (in walking order, ga and gb of
  // opposite signs).
  const auto report = [&](double a, double b, double ga, double gb) {
    const double at = refine(a, b, ga, gb);
    const bool rising_walk = ga <= 0;  // from below to above, in walking order
    const bool ascending = b > a;
    return found(LevelCrossing{at, rising_walk != ascending});
  };
  double u0 = points[0];
  double g0 = excess(u0);
  double u1 = u0;
  double g1 = g0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double u2 = points[i];
    const double g2 = excess(u2);
    if ((g1 > 0) != (g2 > 0)) {
      if (!report(u1, u2, g1, g2)) return;
    } else if (i >= 2 && (g0 > 0) == (g1 > 0) && std::fabs(g1) < near &&
               (g1 - g0) * (g2 - g1) < 0) {
      // g1 an extreme of the samples on the level's side: does the response
      // reach through between u0 and u2?
      const double sign = g1 > 0 ? 1.0 : -1.0;
      const auto toward = [&](double u) { return sign * excess(u); };
      const auto [at, value] = lowest_point(toward, std::fmin(u0, u2), std::fmax(u0, u2));
      if (value < 0) {
        const double g_at = sign * value;
        if (!report(u0, at, g0, g_at)) return;
        if (!report(at, u2, g_at, g2)) return;
      }
    }
    u0 = u1;
    g0 = g1;
    u1 = u2;
    g1 = g2;
  }
}

}  // namespace zeld
