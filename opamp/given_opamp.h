// The op-amp a command is given: a part of the op-amp table, figures of its
// own, or a part with some of its figures overridden.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/response.h"
#include "opamp/opamp_table.h"

namespace zeld {

// The supply of a design beyond the classic circuits, +- volts.
inline constexpr double kDefaultSupplyV = 15;
// The swing the slew rate must follow where no supply is named.
inline constexpr double kDefaultSwingVpp = 10;

// --opamp, --opamp-table, --gbw, --a0, --slew, --swing and --supply.
struct OpAmpRequest {
  std::optional<std::string> name;
  std::optional<std::filesystem::path> table;  // instead of the data directory's opamps.tsv
  std::optional<double> gbw_hz;
  std::optional<double> a0;
  std::optional<double> slew_v_per_us;
  // The output amplitude the slew rate must follow; none: what the supply
  // allows the op-amp, or kDefaultSwingVpp without a supply.
  std::optional<double> swing_vpp;
  std::optional<double> supply_v;  // the split supply, +- volts
};

struct GivenOpAmp {
  std::string name;                     // the table's name for it; empty without --opamp
  OpAmpModel model;                     // ideal when neither a part nor a GBW or a0 is given
  std::optional<double> slew_v_per_us;  // none: not checked
  double swing_vpp = kDefaultSwingVpp;
  std::optional<double> supply_v;  // +- volts
  // The named part's: its total supply range and its output's headroom to
  // each rail (kUnknownHeadroomV for figures without a part).
  std::optional<double> supply_min_v, supply_max_v;
  double headroom_v = kUnknownHeadroomV;
  // The named part's input noise densities, nV and fA per sqrt(Hz); 0 where
  // not known.
  double noise_nv = 0;
  double noise_fa = 0;

  // Whether the supply lies outside the part's range.
  bool supply_outside_range() const {
    return supply_v && supply_min_v &&
           (2 * *supply_v < *supply_min_v * (1 - 1e-9) || 2 * *supply_v > *supply_max_v * (1 + 1e-9));
  }

  // Whether anything beyond the ideal op-amp was given.
  bool given() const { return !name.empty() || !model.is_ideal() || slew_v_per_us.has_value(); }
  // "op-amp TL072", or "the op-amp" for figures without a name.
  std::string label() const { return name.empty() ? "the op-amp" : "op-amp " + name; }
};

// A part of the table as given: its name and figures, no supply yet.
GivenOpAmp opamp_of_part(const OpAmpPart& part);

// The op-amp of the request: the named part's figures from `table` (default
// <data_directory>/opamps.tsv), each replaced by --gbw, --a0 or --slew where
// given; the swing --swing gives, else twice the supply less twice the
// headroom, else kDefaultSwingVpp. Throws AnalysisError for a name the table
// lacks (the message lists the table's names), --opamp-table without
// --opamp, a figure, swing or supply not above zero, or a supply that leaves
// the output no swing; DataFault for a missing or damaged table.
GivenOpAmp given_opamp(const OpAmpRequest& request, const std::filesystem::path& data_directory);

}  // namespace zeld
