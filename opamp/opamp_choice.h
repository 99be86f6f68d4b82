// --opamp auto: the least capable part of the op-amp table that does what a
// design needs of its op-amps at its supply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "opamp/given_opamp.h"
#include "opamp/opamp_table.h"

namespace zeld {

inline constexpr std::string_view kAutoOpAmp = "auto";

// Whether --opamp names no part but asks for the choice ("auto", any case).
bool asks_for_opamp_choice(const OpAmpRequest& request);

struct OpAmpChoice {
  GivenOpAmp opamp;    // the part, with the request's supply and swing
  std::string reason;  // one line: why this part
};

// Of the parts of `table` whose supply range holds `request`'s supply
// (kDefaultSupplyV where none is given), in ascending GBW (then slew rate,
// then name), the first whose GBW meets the filter's and every stage's need
// and whose slew rate meets every stage's at the swing that supply leaves
// it; none where no part does. `request`'s own --gbw, --a0 and --slew are
// not taken.
std::optional<OpAmpChoice> least_capable_opamp(const Circuit& chosen, double cutoff_hz,
                                               const OpAmpRequest& request,
                                               const std::vector<OpAmpPart>& table);

}  // namespace zeld
