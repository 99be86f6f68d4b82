// A design of the choice a command asks for: the ideal values of the
// alignment, the capacitors taken first from a series if asked, and the
// standard values by nearest value or by the best fit, with the analysed
// response of each value set.
//
// `zeld design`, `zeld analyze` and `zeld spice` build the sheet of a chosen
// design with build_design() and go on with outcome.sheet as they do with the
// classic design's sheet:
//
//   DesignChoice choice;
//   choice.alignment = Alignment::Butterworth;
//   choice.fit = Fit::Best;
//   const DesignOutcome outcome =
//       build_design(FilterOrder::Third, 1000, 5, choice, data_directory);
//   use(outcome.sheet);                 // ideal and chosen values
//   outcome.best_fit->deviation_pct;    // -3 dB point against the request
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "alternatives/design_choice.h"
#include "analysis/response.h"
#include "design/design_sheet.h"

namespace zeld {

struct DesignOutcome {
  DesignChoice choice;
  FilterOrder order = FilterOrder::First;
  // The design: the ideal values and the chosen ones of the choice's fit.
  DesignSheet sheet;
  // The same ideal values rounded each to its nearest standard value.
  DesignSheet nearest;
  // The analysed response of each value set against the requested cutoff,
  // ideal op-amps. Empty where the analysis cannot serve the values (see
  // analysis_fault).
  std::optional<Figures> ideal;
  std::optional<Figures> nearest_fit;
  std::optional<Figures> best_fit;  // only for Fit::Best
  std::string analysis_fault;
};

// Builds the design from the tables in `data_directory`: no screen, no
// console. With the classic choice the sheet is the classic design's, to
// the bit. Throws DataFault for a missing or damaged table.
DesignOutcome build_design(FilterOrder order, float cutoff_hz, float tolerance_pct,
                           const DesignChoice& choice, const std::filesystem::path& data_directory);

}  // namespace zeld
