#include "analysis/netlist.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "analysis/analysis_error.h"
#include "analysis/half_power.h"

namespace zeld {
namespace {

// 10 log10(2), the depth of the half-power point, correctly rounded: a
// literal, so that no build's library or compiler computes it otherwise.

// The gain the netlist gives an op-amp whose DC gain is unbounded.
constexpr double kHighGain = 1e9;

// Seventeen significant digits: the value reads back to the same double.
std::string exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void write_opamp_subcircuit(std::ostream& out, const OpAmpModel& model) {
  out << ".subckt opamp inp inn out\n";
  if (model.is_ideal()) {
    out << "* ideal: a very high gain\n"
        << "Egain out 0 inp inn " << exact(kHighGain) << '\n';
  } else if (std::isinf(model.gbw_hz)) {
    out << "* flat open-loop gain a0\n"
        << "Egain out 0 inp inn " << exact(model.a0) << '\n';
  } else {
    const double a0 = std::isinf(model.a0) ? kHighGain : model.a0;
    // 1 S into Rpole || Cpole: a0 at DC and the pole at 1/(2 pi a0 Cpole) = gbw / a0.
    out << "* single pole: gain a0 = " << exact(a0) << ", gain-bandwidth product "
        << exact(model.gbw_hz) << " Hz\n"
        << "Gpole 0 pole inp inn 1\n"
        << "Rpole pole 0 " << exact(a0) << '\n'
        << "Cpole pole 0 " << exact(1 / (2 * std::numbers::pi * model.gbw_hz)) << '\n'
        << "Ebuffer out 0 pole 0 1\n";
  }
  out << ".ends opamp\n";
}

}  // namespace

std::string spice_netlist(const Circuit& circuit, const OpAmpModel& model,
                          const NetlistRequest& request) {
  const AcResponse response(circuit, model);
  const bool lowpass = circuit.type == FilterType::Lowpass;
  const double pass_db = 20 * std::log10(response.passband_gain());
  const double fc = request.cutoff_hz;
  // The sweep spans the cutoff and the -3 dB point, however far a slow
  // op-amp has moved it, so that the measure finds it.
  double sweep_from = fc / 1000;
  double sweep_to = fc * 1000;
  try {
    const double f_3db = response.f_3db_hz();
    sweep_from = std::fmin(fc, f_3db) / 1000;
    sweep_to = std::fmax(fc, f_3db) * 1000;
  } catch (const AnalysisError&) {
    // No -3 dB point to span: the sweep around the cutoff alone.
  }
  std::ostringstream out;
  out << "* " << request.title << '\n';
  write_opamp_subcircuit(out, model);
  out << "Vin " << circuit.nodes[circuit.input] << " 0 dc 0 ac 1\n";
  for (std::size_t i = 0; i < circuit.parts.size(); ++i) {
    const CircuitPart& part = circuit.parts[i];
    out << part.designator << ' ' << circuit.nodes[part.node_a] << ' ' << circuit.nodes[part.node_b]
        << ' ' << exact(circuit.value_of(i)) << '\n';
  }
  for (const CircuitOpAmp& opamp : circuit.opamps) {
    out << 'X' << opamp.designator << ' ' << circuit.nodes[opamp.non_inverting] << ' '
        << circuit.nodes[opamp.inverting] << ' ' << circuit.nodes[opamp.output] << " opamp\n";
  }
  // The measures read the saved output; without the .save ngspice 39 would not
  // run them.
  const std::string out_node = circuit.nodes[circuit.output];
  const std::string level = exact(pass_db - kHalfPowerDb);
  out << ".save v(" << out_node << ")\n"
      << ".ac dec 1000 " << exact(sweep_from) << ' ' << exact(sweep_to) << '\n';
  if (lowpass) {
    out << "* DC gain " << exact(pass_db) << " dB\n"
        << ".meas ac f_3db when vdb(" << out_node << ")=" << level << " fall=1\n";
    for (const int multiple : {2, 10, 100}) {
      out << ".meas ac gain_" << multiple << "x find vdb(" << out_node
          << ") at=" << exact(fc * multiple) << '\n';
    }
  } else {
    // The last rise through the level on the way up to the pass band: a
    // pass band that dips below it has its point at the dip nearest its top.
    out << "* passband gain " << exact(pass_db) << " dB\n"
        << ".meas ac f_3db when vdb(" << out_node << ")=" << level << " rise=last\n";
    for (const auto& [name, divisor] :
         {std::pair{"0p5", 2}, std::pair{"0p1", 10}, std::pair{"0p01", 100}}) {
      out << ".meas ac gain_" << name << "x find vdb(" << out_node << ") at=" << exact(fc / divisor)
          << '\n';
    }
  }
  out << ".end\n";
  return out.str();
}

}  // namespace zeld
