// The one design every command makes of a request: `zeld design`,
// `zeld analyze`, `zeld spice` and the plots read the options here, refuse
// what cannot be designed, and design.
//
//   DesignOutcome outcome;
//   if (const int refused = design_for_request(request, outcome, err)) return refused;
//   outcome.cascade;           // every design's stages and parts
//   outcome.classic_circuit;   // the sheet holds one of the classic circuits
//
// The classic design stands wherever it can: low-pass, unity gain,
// Sallen-Key, orders 1 to 3, with no alignment named. Asked for anything
// beyond it with no alignment named, the design takes Butterworth (Chebyshev
// where --ripple is given) and says so in `alignment_note`; the classic
// alignment named there is refused.
#pragma once

#include <iosfwd>
#include <string>

#include "alternatives/alternative_design.h"
#include "app/design_command.h"

namespace zeld {

// A request read and checked: what design_for_request() designs.
struct ResolvedRequest {
  bool classic_circuit = false;  // see DesignChoice::on_classic_circuit()
  int order = 1;
  double cutoff_hz = 0;
  DesignChoice choice;
  std::string alignment_note;
  // The table's name of the part --opamp names; empty for the report's own.
  std::string opamp_name;
  // The op-amps' split supply: --supply, else kDefaultSupplyV beyond the
  // classic circuits; none on the classic circuits without --supply.
  std::optional<double> supply_v;
  // On the classic circuits: the order and the state as read_design_request()
  // reads them.
  FilterOrder classic_order = FilterOrder::First;
  PassState state;
};

// Reads and checks `request`. Returns 0, or the exit status 2 after writing
// the one-line refusal (starting "zeld: ") to `err`.
int resolve_design_request(const DesignRequest& request, ResolvedRequest& resolved,
                           std::ostream& err);

// The design of a resolved request. Throws DataFault for a missing or damaged
// table.
DesignOutcome design_of(const ResolvedRequest& resolved,
                        const std::filesystem::path& data_directory);

// The op-amp options of `opamp` with the resolved request's supply.
OpAmpRequest opamp_request_for(const ResolvedRequest& resolved, OpAmpRequest opamp);

// Both: 0 with `outcome` filled, or 2 after the refusal. Throws DataFault.
int design_for_request(const DesignRequest& request, DesignOutcome& outcome, std::ostream& err);

// The least order up to 10 whose ideal response of `choice` at `stopband_hz`
// is at least `attenuation_db` below the passband gain; none where no order
// is.
std::optional<int> order_for_stopband(const DesignChoice& choice, double cutoff_hz,
                                      double stopband_hz, double attenuation_db);

}  // namespace zeld
