#include "analysis/sweep.h"

#include <cmath>
#include <numbers>

#include "analysis/analysis_error.h"
#include "arithmetic/double_math.h"

namespace zeld {

LogSweep::LogSweep(const AcResponse& response, double from_hz, double to_hz, int points)
    : response_(response), to_hz_(to_hz), points_(points) {
  if (!(std::isfinite(from_hz) && std::isfinite(to_hz) && from_hz > 0 && from_hz <= to_hz)) {
    throw AnalysisError("a sweep runs from a positive frequency up to a higher one");
  }
  if (points < 1) throw AnalysisError("a sweep needs at least one point");
  log_from_ = std::log(from_hz);
  log_span_ = std::log(to_hz) - log_from_;
}

bool LogSweep::next(SweepPoint& point) {
  if (given_ == points_) return false;
  const int i = given_;
  const double f_hz = i == points_ - 1 && points_ > 1
                          ? to_hz_
                          : std::exp(log_from_ + log_span_ * i / (points_ - 1.0));
  const auto h = response_.transfer(f_hz);
  double phase = std::arg(h) * 180 / std::numbers::pi;
  if (i > 0) phase -= 360 * std::round((phase - previous_phase_) / 360);
  previous_phase_ = phase;
  point = {f_hz, 20 * std::log10(magnitude(h)), phase};
  ++given_;
  return true;
}

std::vector<SweepPoint> log_sweep(const AcResponse& response, double from_hz, double to_hz,
                                  int points) {
  LogSweep sweep(response, from_hz, to_hz, points);
  std::vector<SweepPoint> all;
  all.reserve(static_cast<std::size_t>(points));
  for (SweepPoint point{}; sweep.next(point);) all.push_back(point);
  return all;
}

}  // namespace zeld
