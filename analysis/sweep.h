// A logarithmic frequency sweep of one response.
#pragma once

#include <vector>

#include "analysis/response.h"

namespace zeld {

struct SweepPoint {
  double f_hz;
  double gain_db;
  double phase_deg;  // unwrapped along the sweep: it runs on past -180
};

// `points` frequencies from `from_hz` to `to_hz`, evenly spaced on a log
// scale (one point: `from_hz` alone). Throws AnalysisError unless
// 0 < from_hz <= to_hz, both finite, and points >= 1.
std::vector<SweepPoint> log_sweep(const AcResponse& response, double from_hz, double to_hz,
                                  int points);

}  // namespace zeld
