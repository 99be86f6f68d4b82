// Headroom at every op-amp: how far each op-amp's output swings for the
// filter's input, over frequency, and so the largest input before any of them
// clips. A stage of high Q peaks inside the filter: an inner op-amp may clip
// before the output does.
#pragma once

#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/response.h"

namespace zeld {

struct OpAmpPeak {
  std::string opamp;  // its designator
  double gain = 0;    // the largest |Vout/Vin| of its output
  double at_hz = 0;   // where
};

struct Headroom {
  std::vector<OpAmpPeak> opamps;  // in the circuit's order
  double swing_vpp = 0;           // what every op-amp output may swing
  // The largest input, peak to peak, before the first op-amp clips, and the
  // op-amp that does; the largest the output alone would allow.
  double input_vpp = 0;
  std::string limited_by;
  double output_input_vpp = 0;
  // Whether an inner op-amp limits the input below what the output allows
  // (by more than a part in a thousand).
  bool inner_limits() const { return input_vpp < output_input_vpp * (1 - 1e-3); }
};

// Each op-amp's peak gain from the input over 1/100 to 100 times `cutoff_hz`
// (801 points a log scale, the largest refined by golden section on log f),
// with op-amps of `model`, and the input the `swing_vpp` allows. Throws
// AnalysisError as the response does.
Headroom headroom(const Circuit& circuit, const OpAmpModel& model, double swing_vpp,
                  double cutoff_hz);

}  // namespace zeld
