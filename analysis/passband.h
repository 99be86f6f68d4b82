// The pass band of a rippling (Chebyshev) response: the band its gain keeps
// to, where it last leaves that band, and the ripple it really shows.
#pragma once

#include <functional>
#include <span>

#include "analysis/response.h"

namespace zeld {

// How much more ripple than asked a change of the resistor class makes of a
// gain: 20 log10(1 + class / 100) dB.
double ripple_allowance_db(double class_pct);

struct PassbandRipple {
  // Where the gain last leaves the ripple band on the way to the stop band:
  // the band reaches from its highest pass-band gain down by the ripple asked.
  double edge_hz = 0;
  // The highest pass-band gain less the lowest one before the edge (at DC or
  // high frequency, or in a trough of the ripple), in dB.
  double ripple_db = 0;
};

// The pass band of `response`, with the band `ripple_db` wide: walked from
// its far end (DC, or high frequency for a high-pass) to the stop band at
// points dense enough for its poles (level_scan.h), from a sixteenth of the
// lowest pole to sixteen times the highest and at least a factor e either
// side of its -3 dB point `f_3db_hz`, every peak and trough refined. Throws
// AnalysisError as AcResponse does, and for a ripple that is not positive
// and finite.
PassbandRipple passband_ripple(const AcResponse& response, double f_3db_hz, double ripple_db);

// The same of any response with poles `sections`: its gain in dB at a
// frequency, its pass band's gain `pass_db`; `bounded` reads a high-pass's
// band only up to 100 times its -3 dB point (op-amps of finite bandwidth
// take it down beyond).
PassbandRipple passband_ripple_of(const std::function<double(double)>& gain_db, double pass_db,
                                  std::span<const Section> sections, FilterType type,
                                  double f_3db_hz, double ripple_db, bool bounded);

}  // namespace zeld
