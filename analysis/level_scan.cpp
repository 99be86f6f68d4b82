#include "analysis/level_scan.h"

#include <algorithm>
#include <limits>

namespace zeld {
namespace {

constexpr double kWidestStep = 0.25;
constexpr double kStepPerDistance = 0.25;

// A pole as the walk sees it: where it sits in ln f and how near the walk
// counts it at least (a pair's half width, 1 for a real pole).
struct Pole {
  double log_f0;
  double nearest;
};

// The step from ln f = u: a quarter of the distance to the nearest pole.
double step_at(std::span<const Pole> poles, double u) {
  double step = kWidestStep;
  for (const Pole& pole : poles) {
    step = std::fmin(step, kStepPerDistance * std::fmax(std::fabs(u - pole.log_f0), pole.nearest));
  }
  return std::fmax(step, 1e-6);
}

}  // namespace

std::vector<double> scan_points(std::span<const Section> sections, double from_log,
                                double to_log) {
  std::vector<Pole> poles;
  poles.reserve(sections.size());
  for (const Section& section : sections) {
    if (!(section.f0_hz > 0) || !std::isfinite(section.f0_hz)) continue;
    const bool pair = section.kind == SectionKind::Pair && section.q && *section.q > 0;
    poles.push_back({std::log(section.f0_hz), pair ? 1 / (2 * *section.q) : 1.0});
  }
  std::vector<double> points{from_log};
  const double direction = to_log >= from_log ? 1.0 : -1.0;
  double u = from_log;
  while (direction * (to_log - u) > 0) {
    // The step where it lands too, so that walking towards a pole slows as
    // walking away from it speeds up.
    const double ahead = step_at(poles, u);
    const double step = std::fmin(ahead, step_at(poles, u + direction * ahead));
    u += direction * step;
    if (direction * (to_log - u) <= 0) u = to_log;
    points.push_back(u);
  }
  return points;
}

ScanRange scan_range(std::span<const Section> sections, double lowest_hz, double highest_hz) {
  double low = std::numeric_limits<double>::infinity();
  double high = 0;
  for (const Section& section : sections) {
    if (!(section.f0_hz > 0) || !std::isfinite(section.f0_hz)) continue;
    low = std::fmin(low, section.f0_hz);
    high = std::fmax(high, section.f0_hz);
  }
  if (!(high > 0)) return {std::log(lowest_hz), std::log(highest_hz)};
  return {std::log(std::clamp(low / 16, lowest_hz, highest_hz)),
          std::log(std::clamp(high * 16, lowest_hz, highest_hz))};
}

}  // namespace zeld
