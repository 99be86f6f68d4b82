// The circuit in time: its group delay from its phase, and its step and
// impulse responses from its transfer, exactly.
//
// The transfer is the product of the stages' ratios (AcResponse::
// stage_ratios()), each realised in state space on a time scale of the
// cutoff's and the stages chained into one system x' = A x + B u,
// y = C x + D u. Its responses are sampled exactly, not integrated: from one
// sample to the next the state moves by exp(A dt) and, for a step, by the
// integral of exp(A t) B over dt, both from one matrix exponential (Eigen's
// Pade approximant with scaling and squaring); each figure's crossing is
// then found between samples by bisection on the same exact propagation.
#pragma once

#include <optional>
#include <vector>

#include "analysis/response.h"

namespace zeld {

// The group delay -d(phase)/d(omega) at `f_hz`, seconds: the phase's central
// difference over a relative step of 1e-5 (truncation near 1e-10, round-off
// near 1e-10 of the delay).
double group_delay_s(const AcResponse& response, double f_hz);

struct GroupDelayFigures {
  double reference_hz = 0;  // in the pass band: a hundredth of the cutoff, or 100 times it
  double delay_s = 0;       // there
  // The largest and least delay over the pass band, from the reference to
  // the -3 dB point, and their difference.
  double largest_s = 0;
  double least_s = 0;
  double variation_s() const { return largest_s - least_s; }
};
// Throws AnalysisError as the response does.
GroupDelayFigures group_delay_figures(const AcResponse& response, double f_3db_hz);

// What a unit step at the input makes of the output.
struct StepFigures {
  double initial = 0;  // just after the step: the high-frequency gain (a high-pass's)
  double final = 0;    // where it settles: the DC gain, signed
  double peak = 0;     // the output farthest from zero
  double peak_s = 0;
  // The largest excursion beyond the final value, away from where the
  // output started, in per cent of the step's size (|final - initial|).
  double overshoot_pct = 0;
  std::optional<double> rise_s;  // 10 % to 90 % of the way; none where it settles at 0
  // From the step until the output stays within 1 % (0.1 %) of the step's
  // size about its final value.
  double settling_1pct_s = 0;
  double settling_01pct_s = 0;
};

struct ImpulseFigures {
  double peak = 0;  // volts per volt-second, the response farthest from zero
  double peak_s = 0;
};

struct TimeFigures {
  StepFigures step;
  ImpulseFigures impulse;
};

// The step and impulse figures of `response`, whose circuit is a chain of
// stages. Throws AnalysisError for a circuit that is not, or whose
// response does not settle (a pole not in the left half plane).
TimeFigures time_figures(const AcResponse& response);

// The step response sampled at `times` (seconds, ascending, from 0).
std::vector<double> step_response(const AcResponse& response, const std::vector<double>& times);

}  // namespace zeld
