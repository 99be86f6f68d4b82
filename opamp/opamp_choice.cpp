/*
 * Picks a part for a design by trying the table's parts from the lowest GBW upwards and stopping
 * at the first that meets the needs. Parts that can't run on the supply are dropped before the
 * sort, so opamp_needs, the costly step, runs only for usable ones. The choice carries a one-line
 * reason naming the hardest GBW need.
 */
#include "opamp/opamp_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "analysis/analysis_error.h"
#include "opamp/opamp_requirements.h"

namespace zeld {

bool asks_for_opamp_choice(const OpAmpRequest& request) {
  if (!request.name || request.name->size() != kAutoOpAmp.size()) return false;
  for (std::size_t i = 0; i < kAutoOpAmp.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>((*request.name)[i])) != kAutoOpAmp[i]) return false;
  }
  return true;
}

std::optional<OpAmpChoice> least_capable_opamp(const Circuit& chosen, double cutoff_hz,
                                               const OpAmpRequest& request,
                                               const std::vector<OpAmpPart>& table) {
  const double supply = request.supply_v.value_or(kDefaultSupplyV);
  std::vector<const OpAmpPart*> parts;
  for (const OpAmpPart& part : table) {
    const double total = 2 * supply;
    // The part's range is of the total supply, so +-15 V counts as 30 V. A supply above the
    // headroom keeps the default swing positive.
    if (total >= part.supply_min_v * (1 - 1e-9) && total <= part.supply_max_v * (1 + 1e-9) &&
        supply > part.headroom_v) {
      parts.push_back(&part);
    }
  }
  // The name settles ties, so parts of equal figures are tried in the same order however the table
  // lists them.
  std::sort(parts.begin(), parts.end(), [](const OpAmpPart* a, const OpAmpPart* b) {
    if (a->gbw_hz != b->gbw_hz) return a->gbw_hz < b->gbw_hz;
    if (a->slew_v_per_us != b->slew_v_per_us) return a->slew_v_per_us < b->slew_v_per_us;
    return a->name < b->name;
  });
  for (const OpAmpPart* part : parts) {
    GivenOpAmp opamp = opamp_of_part(*part);
    opamp.supply_v = supply;
    opamp.swing_vpp = request.swing_vpp.value_or(2 * (supply - part->headroom_v));
    OpAmpNeeds needs;
    try {
      needs = opamp_needs(chosen, opamp, cutoff_hz);
    } catch (const AnalysisError&) {
      // Needs that can't be worked out with this part rule out the part, not the search.
      continue;
    }
    // An unset verdict counts as met. needs.slew_ok already joins every stage's slew rate, so the
    // loop below adds only the stages' GBW.
    bool meets = needs.gbw_ok.value_or(true) && needs.slew_ok.value_or(true);
    double hardest = needs.required_gbw_hz;
    std::string hardest_stage = "the filter";
    for (const StageNeeds& stage : needs.stages) {
      meets = meets && stage.gbw_ok.value_or(true);
      if (stage.required_gbw_hz && *stage.required_gbw_hz > hardest) {
        hardest = *stage.required_gbw_hz;
        hardest_stage = stage.opamp;
      }
    }
    if (!meets) continue;
    char reason[320];
    std::snprintf(reason, sizeof reason,
                  "%s, the least GBW of the table's parts for +-%g V (%g Hz) that meets what %s "
                  "needs (%.6g Hz) and every stage's slew rate for %g Vpp",
                  part->name.c_str(), supply, part->gbw_hz, hardest_stage.c_str(), hardest,
                  opamp.swing_vpp);
    return OpAmpChoice{opamp, reason};
  }
  return std::nullopt;
}

}  // namespace zeld
