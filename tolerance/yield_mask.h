// The yield of a design against a mask: the share of circuits, their parts
// drawn within their tolerances, whose response stays inside the pass band's
// limit and below the stop band's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/spread.h"

namespace zeld {

// --pass HZ:DB: from a hundredth of the cutoff up to HZ the gain stays
// within DB of the passband gain. --stop HZ:DB: from HZ up to 100 HZ it stays
// at least DB below it. For a high-pass both are mirrored: the pass band runs
// from HZ up to 100 times the cutoff, the stop band from HZ/100 up to HZ.
struct MaskLimit {
  double hz = 0;
  double db = 0;
};

struct Mask {
  std::optional<MaskLimit> pass;
  std::optional<MaskLimit> stop;
  FilterType type = FilterType::Lowpass;
};

// "HZ:DB", both numbers above zero (and finite). Throws AnalysisError
// naming `option` otherwise.
MaskLimit mask_limit_of(const std::string& text, const char* option);

// Throws AnalysisError for a mask with neither limit, or a pass band that
// does not reach past a hundredth of the cutoff (a hundred times, mirrored).
void check_mask(const Mask& mask, double cutoff_hz);

// Whether `response` keeps to the mask, its own passband gain the
// reference. The limits are checked at both ends of each band, at points
// between them dense enough for the response's poles, and at every peak and
// trough there that comes near a limit.
bool meets_mask(const AcResponse& response, const Mask& mask, double cutoff_hz);

// A binomial share with its Wilson score interval at 95 %.
struct YieldFigures {
  int samples = 0;
  int passed = 0;
  double fraction = 0;
  double ci95_low = 0;
  double ci95_high = 0;
};

YieldFigures wilson_yield(int passed, int samples);

// The sampling of a yield: a tolerance per part, in the order of the
// circuit's parts.
struct YieldRequest {
  int samples = 10000;
  std::uint64_t seed = 1;
  int threads = 0;  // 0: one per processor
  Distribution distribution = Distribution::Uniform;
  std::vector<double> tolerance_pct;
};

// The tolerance of each part of `circuit` when resistors are bought in one
// class and capacitors in another: the spread's tolerances, part by part.
std::vector<double> class_tolerances(const Circuit& circuit, double resistor_pct,
                                     double capacitor_pct);

// Draws the samples as compute_spread() does (the same blocks, engines and
// order of the parts, so the same tolerances give the same circuits) and
// counts those that meet the mask with op-amps of `model`. A sample without a
// solution fails. Throws AnalysisError for a bad request or mask.
YieldFigures compute_yield(const Circuit& circuit, const OpAmpModel& model, double cutoff_hz,
                           const Mask& mask, const YieldRequest& request);

}  // namespace zeld
