// What the op-amps of a circuit must do for it to behave as designed: the
// gain-bandwidth product that keeps its -3 dB point where ideal op-amps put
// it, and the slew rate each op-amp needs to follow a full-swing sine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/response.h"
#include "opamp/given_opamp.h"

namespace zeld {

// The -3 dB point may move by this much before the op-amp is too slow.
inline constexpr double kGbwAllowance = 0.01;

// The least gain-bandwidth product, for single-pole op-amps of open-loop gain
// `a0`, at which the circuit's -3 dB point stays within `allowance`
// (relative) of its value with op-amps of `reference_gbw_hz` (ideal ones by
// default; the GBW a compensated design was made for), and keeps doing so
// for every higher one up to the reference: searched down from where it
// holds in steps of a fourth of an octave, the first that fails then
// bisected on log GBW to a relative 1e-9. Throws AnalysisError when the
// circuit has no -3 dB point with the reference op-amps, or keeps missing it
// by more than `allowance` up to 1e15 Hz.
double required_gbw_hz(const Circuit& circuit, double a0 = OpAmpModel{}.a0,
                       double allowance = kGbwAllowance,
                       double reference_gbw_hz = OpAmpModel{}.gbw_hz);

// The slew rate, in V/us, that the op-amp of each stage (in the order of
// circuit.opamps) needs for the filter's output to swing `swing_vpp` volts
// peak to peak in the pass band: the steepest slope 2 pi f |V(f)| of its
// output for a sine input of that amplitude divided by the passband gain,
// over 1/100 to 100 times `cutoff_hz`, with ideal op-amps.
std::vector<double> required_slew_v_per_us(const Circuit& circuit, double swing_vpp,
                                           double cutoff_hz);

// What one stage's op-amp must do.
struct StageNeeds {
  std::string opamp;  // its designator, "IC1"
  double required_slew_v_per_us = 0;
  std::optional<bool> slew_ok;  // with a slew rate given
  // required_gbw_hz() of the stage alone, driven from its input; none where
  // the stage cannot be told apart.
  std::optional<double> required_gbw_hz;
  std::optional<bool> gbw_ok;  // with a bounded GBW given
};

// The stage of op-amp `k` alone: its parts and its op-amp, its input (the
// filter's or an earlier stage's output) driven as "in", its op-amp's output
// as "out". Throws AnalysisError where its parts cannot be told apart from
// the other stages'.
Circuit stage_circuit(const Circuit& circuit, std::size_t k);

// What the op-amps of a circuit must do, and whether the given one does it.
struct OpAmpNeeds {
  double required_gbw_hz = 0;
  double swing_vpp = 10;
  std::vector<StageNeeds> stages;
  std::optional<bool> gbw_ok;   // with a bounded GBW given
  std::optional<bool> slew_ok;  // with a slew rate given: every stage's
};

// The needs of `circuit` (its chosen values) and the given op-amp's verdict:
// its GBW at least the required one (the filter's and each stage's), its
// slew rate at least each stage's. A circuit `compensated` for the given
// op-amp is measured against its own point with that op-amp.
OpAmpNeeds opamp_needs(const Circuit& circuit, const GivenOpAmp& opamp, double cutoff_hz,
                       bool compensated = false);

}  // namespace zeld
