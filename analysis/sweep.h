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
// scale (one point: `from_hz` alone), one after the other: a sweep of any
// length in the memory of one point. Throws AnalysisError unless
// 0 < from_hz <= to_hz, both finite, and points >= 1.
class LogSweep {
 public:
  LogSweep(const AcResponse& response, double from_hz, double to_hz, int points);
  // The next point into `point`; false once every point was given. Throws
  // AnalysisError as the response does.
  bool next(SweepPoint& point);

 private:
  const AcResponse& response_;
  double to_hz_;
  int points_;
  int given_ = 0;
  double log_from_;
  double log_span_;
  double previous_phase_ = 0;
};

// The whole sweep at once.
std::vector<SweepPoint> log_sweep(const AcResponse& response, double from_hz, double to_hz,
                                  int points);

}  // namespace zeld
