#include "analysis/level_scan.h"

#include <algorithm>
#include <array>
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
// (Plain comparisons: every value here is finite, and the walks run often.)
double step_at(std::span<const Pole> poles, double u) {
  double nearest = kWidestStep / kStepPerDistance;
  for (const Pole& pole : poles) {
    const double away = u > pole.log_f0 ? u - pole.log_f0 : pole.log_f0 - u;
    const double distance = away > pole.nearest ? away : pole.nearest;
    if (distance < nearest) nearest = distance;
  }
  const double step = kStepPerDistance * nearest;
  return step > 1e-6 ? step : 1e-6;
}

}  // namespace

void scan_points_into(std::vector<double>& points, std::span<const Section> sections,
                      double from_log, double to_log) {
  // The poles on the stack for any usual filter: the walks run by the
  // million in a best fit.
  constexpr std::size_t kLocal = 32;
  std::array<Pole, kLocal> local;
  std::vector<Pole> heap;
  std::size_t count = 0;
  if (sections.size() > kLocal) heap.resize(sections.size());
  Pole* poles = sections.size() > kLocal ? heap.data() : local.data();
  for (const Section& section : sections) {
    if (!(section.f0_hz > 0) || !std::isfinite(section.f0_hz)) continue;
    const bool pair = section.kind == SectionKind::Pair && section.q && *section.q > 0;
    poles[count++] = {std::log(section.f0_hz), pair ? 1 / (2 * *section.q) : 1.0};
  }
  const std::span<const Pole> known(poles, count);
  points.clear();
  points.push_back(from_log);
  const double direction = to_log >= from_log ? 1.0 : -1.0;
  double u = from_log;
  while (direction * (to_log - u) > 0) {
    // The step where it lands too, so that walking towards a pole slows as
    // walking away from it speeds up.
    const double ahead = step_at(known, u);
    const double landing = step_at(known, u + direction * ahead);
    const double step = ahead < landing ? ahead : landing;
    u += direction * step;
    if (direction * (to_log - u) <= 0) u = to_log;
    points.push_back(u);
  }
}

std::vector<double> scan_points(std::span<const Section> sections, double from_log,
                                double to_log) {
  std::vector<double> points;
  scan_points_into(points, sections, from_log, to_log);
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
