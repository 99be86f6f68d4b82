#include "opamp/given_opamp.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis_error.h"
#include "opamp/opamp_table.h"

namespace zeld {

GivenOpAmp opamp_of_part(const OpAmpPart& part) {
  GivenOpAmp opamp;
  opamp.name = part.name;
  opamp.model = {part.a0, part.gbw_hz};
  opamp.slew_v_per_us = part.slew_v_per_us;
  opamp.supply_min_v = part.supply_min_v;
  opamp.supply_max_v = part.supply_max_v;
  opamp.headroom_v = part.headroom_v;
  opamp.noise_nv = part.noise_nv;
  opamp.noise_fa = part.noise_fa;
  return opamp;
}

GivenOpAmp given_opamp(const OpAmpRequest& request, const std::filesystem::path& data_directory) {
  GivenOpAmp opamp;
  if (request.swing_vpp && !(std::isfinite(*request.swing_vpp) && *request.swing_vpp > 0)) {
    throw AnalysisError("--swing takes the output's peak-to-peak volts, above zero");
  }
  if (request.supply_v && !(*request.supply_v > 0 && *request.supply_v <= 1000)) {
    throw AnalysisError("--supply takes the split supply's volts, above 0 and up to 1000");
  }
  if (request.table && !request.name) {
    throw AnalysisError("--opamp-table is the table of --opamp NAME, which is missing");
  }
  if (request.name) {
    const auto path = request.table.value_or(data_directory / kOpAmpTableName);
    const auto table = read_opamp_table(path);
    const OpAmpPart* part = find_opamp(table, *request.name);
    if (part == nullptr) {
      // A few of the table's names, not a long table's every one.
      constexpr std::size_t kNamesShown = 12;
      std::string names;
      for (std::size_t k = 0; k < table.size() && k < kNamesShown; ++k) {
        names += (names.empty() ? "" : ", ") + table[k].name;
      }
      if (table.size() > kNamesShown) {
        names += " and " + std::to_string(table.size() - kNamesShown) + " more";
      }
      throw AnalysisError("no op-amp \"" + *request.name + "\" in " + path.string() + " (" + names +
                          ")");
    }
    opamp = opamp_of_part(*part);
  }
  opamp.supply_v = request.supply_v;
  if (request.swing_vpp) {
    opamp.swing_vpp = *request.swing_vpp;
  } else if (opamp.supply_v) {
    opamp.swing_vpp = 2 * (*opamp.supply_v - opamp.headroom_v);
    if (!(opamp.swing_vpp > 0)) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "a supply of +-%g V leaves %s no swing (%g V of headroom to each rail)",
                    *opamp.supply_v, opamp.label().c_str(), opamp.headroom_v);
      throw AnalysisError(text);
    }
  }
  if (request.gbw_hz) opamp.model.gbw_hz = *request.gbw_hz;
  if (request.a0) opamp.model.a0 = *request.a0;
  if (request.slew_v_per_us) {
    if (!(*request.slew_v_per_us > 0) || std::isinf(*request.slew_v_per_us)) {
      throw AnalysisError("--slew takes the op-amp's slew rate in V/us, above zero");
    }
    opamp.slew_v_per_us = *request.slew_v_per_us;
  }
  check_opamp_model(opamp.model);
  return opamp;
}

}  // namespace zeld
