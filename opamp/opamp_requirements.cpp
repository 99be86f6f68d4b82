#include "opamp/opamp_requirements.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/analysis_error.h"
#include "analysis/node_groups.h"
#include "analysis/root_search.h"
#include "arithmetic/double_math.h"

namespace zeld {
namespace {

constexpr double kHighestGbwHz = 1e15;

// Whether the -3 dB point with op-amps of `gbw_hz` lies within `allowance`
// of `ideal_hz`; a circuit with no -3 dB point there is outside. The
// response's model becomes that op-amp.
bool within(AcResponse& response, double a0, double gbw_hz, double ideal_hz, double allowance) {
  try {
    response.set_model(OpAmpModel{a0, gbw_hz});
    return std::fabs(response.f_3db_hz() / ideal_hz - 1) <= allowance;
  } catch (const AnalysisError&) {
    return false;
  }
}

}  // namespace

Circuit stage_circuit(const Circuit& circuit, std::size_t k) {
  const std::size_t count = circuit.nodes.size();
  const std::vector<bool> driven = driven_nodes(circuit);
  NodeGroups groups = NodeGroups::of_parts(circuit, driven);
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    for (const int node : {opamp.non_inverting, opamp.inverting}) {
      if (!driven[node]) groups.join(node, opamp.output);
    }
  }
  const CircuitOpAmp& own = circuit.opamps[k];
  const int stage = groups.root(own.output);
  const auto in_stage = [&](int node) { return !driven[node] && groups.root(node) == stage; };
  Circuit alone;
  alone.type = circuit.type;
  alone.nodes = {"0", "in"};
  std::vector<int> renamed(count, -1);
  renamed[0] = 0;
  int feed = -1;
  const auto node_of = [&](int node) {
    if (renamed[node] < 0) {
      renamed[node] = static_cast<int>(alone.nodes.size());
      alone.nodes.push_back(node == own.output ? "out" : circuit.nodes[node]);
    }
    return renamed[node];
  };
  for (std::size_t p = 0; p < circuit.parts.size(); ++p) {
    const CircuitPart& part = circuit.parts[p];
    // A part of the stage reaches one of its inner nodes.
    if (!(in_stage(part.node_a) || in_stage(part.node_b))) continue;
    for (const int node : {part.node_a, part.node_b}) {
      if (node != 0 && driven[node] && node != own.output) {
        if (feed >= 0 && feed != node) throw AnalysisError("a stage fed from two places");
        feed = node;
        renamed[node] = 1;
      }
    }
    alone.parts.push_back({part.designator, part.kind, 0, 0});
    alone.values.push_back(circuit.values[p]);
  }
  if (feed < 0) throw AnalysisError("a stage without an input");
  std::size_t next = 0;
  for (const CircuitPart& part : circuit.parts) {
    if (!(in_stage(part.node_a) || in_stage(part.node_b))) continue;
    alone.parts[next].node_a = node_of(part.node_a);
    alone.parts[next].node_b = node_of(part.node_b);
    ++next;
  }
  alone.opamps.push_back(
      {own.designator, node_of(own.non_inverting), node_of(own.inverting), node_of(own.output)});
  alone.input = 1;
  alone.output = node_of(own.output);
  return alone;
}

double required_gbw_hz(const Circuit& circuit, double a0, double allowance,
                       double reference_gbw_hz) {
  // One response, its op-amp set anew for every GBW tried.
  AcResponse response(circuit, OpAmpModel{a0, reference_gbw_hz});
  const double reference_hz = response.f_3db_hz();
  // Down from where the point holds, in steps fine enough for the point's
  // smooth course with the GBW: the first GBW that fails bounds the figure,
  // so that every GBW above it, up to the reference's, holds.
  const double step = std::pow(2.0, 0.25);
  double passing = reference_gbw_hz;
  if (std::isinf(reference_gbw_hz)) {
    // Far enough above every natural frequency that the op-amp hardly
    // matters: a twentieth of the allowance.
    passing = 100 * reference_hz;
    while (!within(response, a0, passing, reference_hz, allowance / 20)) {
      passing *= 4;
      if (passing > kHighestGbwHz) {
        throw AnalysisError("no op-amp up to 1e15 Hz keeps the -3 dB point within 1 %");
      }
    }
  }
  double failing = passing / step;
  while (within(response, a0, failing, reference_hz, allowance)) {
    passing = failing;
    failing /= step;
    if (failing < 1e-9 * reference_hz) return passing;
  }
  // The boundary between by Brent's method on log GBW, the point's move
  // against the allowance: a handful of trials to a relative 1e-9.
  const auto margin = [&](double log_gbw) {
    try {
      response.set_model(OpAmpModel{a0, std::exp(log_gbw)});
      return allowance - std::fabs(response.f_3db_hz() / reference_hz - 1);
    } catch (const AnalysisError&) {
      return -1.0;
    }
  };
  const double low = std::log(failing);
  const double high = std::log(passing);
  const double boundary =
      std::exp(brent_root(margin, low, high, margin(low), margin(high), 1e-10, 0));
  // On the side that holds.
  return within(response, a0, boundary, reference_hz, allowance) ? boundary
         : within(response, a0, boundary * (1 + 1e-9), reference_hz, allowance)
             ? boundary * (1 + 1e-9)
             : passing;
}

std::vector<double> required_slew_v_per_us(const Circuit& circuit, double swing_vpp,
                                           double cutoff_hz) {
  const AcResponse filter(circuit);
  const double input_peak = swing_vpp / 2 / filter.passband_gain();
  constexpr int kPoints = 801;
  std::vector<double> slews;
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    Circuit to_output = circuit;
    to_output.output = opamp.output;
    const AcResponse stage(to_output);
    double steepest = 0;
    for (int k = 0; k < kPoints; ++k) {
      const double f = cutoff_hz / 100 * std::pow(1e4, static_cast<double>(k) / (kPoints - 1));
      steepest = std::fmax(steepest, 2 * std::numbers::pi * f * magnitude(stage.transfer(f)));
    }
    slews.push_back(steepest * input_peak * 1e-6);
  }
  return slews;
}

OpAmpNeeds opamp_needs(const Circuit& circuit, const GivenOpAmp& opamp, double cutoff_hz,
                       bool compensated) {
  OpAmpNeeds needs;
  needs.swing_vpp = opamp.swing_vpp;
  const double reference_gbw =
      compensated ? opamp.model.gbw_hz : std::numeric_limits<double>::infinity();
  needs.required_gbw_hz = required_gbw_hz(circuit, opamp.model.a0, kGbwAllowance, reference_gbw);
  if (!std::isinf(opamp.model.gbw_hz)) needs.gbw_ok = opamp.model.gbw_hz >= needs.required_gbw_hz;
  const auto slews = required_slew_v_per_us(circuit, opamp.swing_vpp, cutoff_hz);
  for (std::size_t k = 0; k < slews.size(); ++k) {
    StageNeeds stage{circuit.opamps[k].designator, slews[k], std::nullopt, std::nullopt,
                     std::nullopt};
    try {
      stage.required_gbw_hz =
          required_gbw_hz(stage_circuit(circuit, k), opamp.model.a0, kGbwAllowance, reference_gbw);
      if (needs.gbw_ok.has_value()) stage.gbw_ok = opamp.model.gbw_hz >= *stage.required_gbw_hz;
    } catch (const AnalysisError&) {
      // A stage alone with no -3 dB point of its own (an all-pass, say).
    }
    if (opamp.slew_v_per_us) {
      stage.slew_ok = *opamp.slew_v_per_us >= slews[k];
      needs.slew_ok = needs.slew_ok.value_or(true) && *stage.slew_ok;
    }
    needs.stages.push_back(stage);
  }
  return needs;
}

}  // namespace zeld
