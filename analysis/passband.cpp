#include "analysis/passband.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/analysis_error.h"
#include "analysis/half_power.h"
#include "analysis/level_scan.h"

namespace zeld {

double ripple_allowance_db(double class_pct) {
  return 20 * std::log10(1 + class_pct / 100);
}


PassbandRipple passband_ripple(const AcResponse& response, double f_3db_hz, double ripple_db) {
  const bool bounded =
      response.type() != FilterType::Lowpass && std::isfinite(response.model().gbw_hz);
  return passband_ripple_of([&](double f_hz) { return response.gain_db(f_hz); },
                            20 * std::log10(response.passband_gain()), response.sections(),
                            response.type(), f_3db_hz, ripple_db, bounded);
}

PassbandRipple passband_ripple_of(const std::function<double(double)>& gain_db, double pass_db,
                                  std::span<const Section> sections, FilterType type,
                                  double f_3db_hz, double ripple_db, bool bounded) {
  if (!(std::isfinite(ripple_db) && ripple_db > 0)) {
    throw AnalysisError("a ripple band must be positive and finite");
  }
  const bool lowpass = type == FilterType::Lowpass;
  ScanRange range = scan_range(sections, kLowestScanHz, kHighestScanHz);
  range.from_log = std::fmin(range.from_log, std::log(f_3db_hz) - 1);
  range.to_log = std::fmax(range.to_log, std::log(f_3db_hz) + 1);
  // A high-pass built with op-amps of finite bandwidth falls again at high
  // frequency: its band is read up to 100 times its -3 dB point, the span of
  // the rest of the analysis, not out to where the op-amps cut it off.
  if (bounded) {
    range.to_log = std::fmin(range.to_log, std::log(100 * f_3db_hz));
  }
  // Walked from the far end of the pass band (DC or high frequency) towards
  // the stop band.
  const std::vector<double> points = lowpass ? scan_points(sections, range.from_log, range.to_log)
                                             : scan_points(sections, range.to_log, range.from_log);
  const auto gain_at = [&](double log_f) { return gain_db(std::exp(log_f)); };
  std::vector<double> g(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) g[i] = gain_at(points[i]);
  // The band's top: the pass band's own gain (where the walk starts, when
  // the op-amps bound it) and every peak on the way.
  const double far_db = bounded ? g.front() : pass_db;
  double top = far_db;
  std::size_t top_index = 0;
  const auto between = [&](std::size_t i) {
    return std::pair{std::fmin(points[i - 1], points[i + 1]), std::fmax(points[i - 1], points[i + 1])};
  };
  const auto negated = [&](double log_f) { return -gain_at(log_f); };
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (g[i] >= g[i - 1] && g[i] > g[i + 1]) {
      const auto [a, b] = between(i);
      const double peak = -lowest_point(negated, a, b).second;
      if (peak > top) {
        top = peak;
        top_index = i;
      }
    }
  }
  const double bottom = top - ripple_db;
  // The edge: the last point within the band on the way to the stop band,
  // beyond which the gain stays below it.
  std::size_t inside = points.size() - 1;
  while (inside > 0 && g[inside] < bottom) --inside;
  PassbandRipple result;
  const auto excess = [&](double log_f) { return gain_at(log_f) - bottom; };
  if (inside + 1 >= points.size()) {
    result.edge_hz = std::exp(points.back());
  } else if (g[inside] >= bottom) {
    const double a = points[inside];
    const double b = points[inside + 1];
    result.edge_hz = std::exp(brent_root(excess, a, b, excess(a), excess(b), 1e-13, 0));
  } else {
    // No point within a band narrower than their spacing: from the top on.
    const double a = points[top_index];
    const double b = points[top_index + 1];
    result.edge_hz = std::exp(brent_root(excess, a, b, excess(a), excess(b), 1e-13, 0));
  }
  // The ripple: the top less the lowest of the pass band's own gain and the
  // troughs before the edge.
  const double edge_log = std::log(result.edge_hz);
  const auto before_edge = [&](double log_f) { return lowpass ? log_f < edge_log : log_f > edge_log; };
  double lowest = far_db;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (!before_edge(points[i])) break;
    if (g[i] <= g[i - 1] && g[i] < g[i + 1]) {
      const auto [a, b] = between(i);
      lowest = std::min(lowest, lowest_point(gain_at, a, b).second);
    }
  }
  result.ripple_db = top - lowest;
  return result;
}

}  // namespace zeld
