/*
 * Finds the peak gain from the input to each op-amp's output, then to the circuit's own output,
 * and divides the allowed swing by the largest. Each op-amp is measured on a copy of the circuit
 * with its output moved there, so the caller's circuit stays unchanged. A coarse scan brackets
 * each peak before it is refined.
 */
#include "opamp/headroom.h"

#include <cmath>

#include "analysis/level_scan.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

constexpr int kPoints = 801;

// The largest |H| of `response` over the span, and where.
std::pair<double, double> peak_of(const AcResponse& response, double cutoff_hz) {
  const double low = std::log(cutoff_hz / 100);
  const double high = std::log(cutoff_hz * 100);
  const auto gain_at = [&](double log_f) { return magnitude(response.transfer(std::exp(log_f))); };
  int best = 0;
  double best_gain = -1;
  for (int k = 0; k < kPoints; ++k) {
    // Four decades in 800 equal log steps put neighbouring samples about 1.2 % apart in frequency.
    const double gain = gain_at(low + (high - low) * k / (kPoints - 1));
    if (gain > best_gain) {
      best_gain = gain;
      best = k;
    }
  }
  // The peak between the samples either side, refined.
  const double step = (high - low) / (kPoints - 1);
  // lowest_point seeks a minimum, hence the negated gain; the bracket is cut off at the span's
  // ends.
  const auto [at, negative] =
      lowest_point([&](double log_f) { return -gain_at(log_f); },
                   low + step * std::max(0, best - 1), low + step * std::min(kPoints - 1, best + 1));
  if (-negative > best_gain) return {-negative, std::exp(at)};
  return {best_gain, std::exp(low + step * best)};
}

}  // namespace

Headroom headroom(const Circuit& circuit, const OpAmpModel& model, double swing_vpp,
                  double cutoff_hz) {
  Headroom found;
  found.swing_vpp = swing_vpp;
  double largest = 0;
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    Circuit to_output = circuit;
    to_output.output = opamp.output;
    const auto [gain, at_hz] = peak_of(AcResponse(to_output, model), cutoff_hz);
    found.opamps.push_back({opamp.designator, gain, at_hz});
    if (gain > largest) {
      largest = gain;
      found.limited_by = opamp.designator;
    }
  }
  const auto [output_gain, output_hz] = peak_of(AcResponse(circuit, model), cutoff_hz);
  found.input_vpp = largest > 0 ? swing_vpp / largest : 0;
  found.output_input_vpp = output_gain > 0 ? swing_vpp / output_gain : 0;
  // An output within a part in a thousand of the largest gain counts as the limit, which makes
  // inner_limits() false.
  if (output_gain >= largest * (1 - 1e-3)) found.input_vpp = found.output_input_vpp;
  return found;
}

}  // namespace zeld
