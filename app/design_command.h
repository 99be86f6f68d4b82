// `zeld design`: one design without a screen, for scripts.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "alternatives/design_choice.h"
#include "design/design_sheet.h"
#include "opamp/given_opamp.h"
#include "report/value_report.h"

namespace zeld {

struct DesignRequest {
  std::optional<int> order;  // none given: --stopband and --attenuation choose it
  std::string cutoff;
  std::string tolerance;
  bool json = false;
  std::optional<std::filesystem::path> png;
  std::filesystem::path data_directory;
  // The design beside the classic one; `resistance` is the --resistance
  // text, empty for the choice's level.
  DesignChoice choice;
  std::string resistance;
  // Whether --alignment named the alignment; without it the classic design
  // stands where it can, and what an engineer expects elsewhere.
  bool alignment_given = false;
  // Whether --fit and --capacitors were given: without them a design on the
  // cascade takes the best fit, and E12 capacitors first at each stage's own
  // impedance unless --resistance sets a level.
  bool fit_given = false;
  bool capacitors_given = false;
  std::optional<double> ripple_db;
  std::optional<double> stopband_hz;
  std::optional<double> attenuation_db;
  // --opamp, --gbw, --slew ...: the op-amp the design's warnings check and
  // --compensate pre-distorts for (analyze and spice copy theirs here).
  OpAmpRequest opamp;
  bool compensate = false;
};

// Reads the order, the cutoff and the tolerance of `request` into `order` and
// `state.sheet` as every scripted command reads them, and checks its
// --resistance text. Returns 0, or the exit status 2 after writing the
// refusal to `err`.
int read_design_request(const DesignRequest& request, FilterOrder& order, PassState& state,
                        std::ostream& err);

// The sheet after the design equations and the value selection ran on the
// entered `state`, without a screen. Throws DataFault for a missing or
// damaged table.
// With a `choice` other than the classic design, the sheet of that design
// (see alternatives/alternative_design.h).
DesignSheet designed_sheet(FilterOrder order, PassState state,
                           const std::filesystem::path& data_directory,
                           const DesignChoice& choice = {});

// The design the request's options choose, its --resistance text read (one
// that read_design_request refused leaves the level as it is).
DesignChoice design_choice_of(const DesignRequest& request);

// The value report of a designed `state` as `zeld design` prints it: printed
// on an empty graphics screen, so that no schematic label shares its rows,
// and read at its closing prompt.
struct PrintedReport {
  std::vector<std::string> rows;
  std::vector<ShownValue> shown;
};
PrintedReport printed_report(FilterOrder order, PassState state);

// Runs the design and writes the report (text or JSON) to `out`, refusals and
// faults to `err`. Returns the exit status: 0 for a design, 2 for refused
// input (a resistance outside 100 ohm ... 1 Mohm among it), 1 for a data
// fault.
int run_design_command(const DesignRequest& request, std::ostream& out, std::ostream& err);

// A single as a JSON number: a whole value as an integer, any other as the
// shortest decimal that reads back to the same single ("1.8e-06", "0.1");
// null for an infinity or a NaN.
std::string json_number(float value);

}  // namespace zeld
