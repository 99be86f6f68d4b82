#include "app/session_summary.h"

#include <cstdio>
#include <exception>
#include <ostream>

#include "analysis/response.h"
#include "app/design_command.h"
#include "app/formatted.h"
#include "plot/response_plot.h"

namespace zeld {

std::vector<std::string> value_report_rows(const KeptDesign& design) {
  return printed_report(design.order, design.state).rows;
}

std::string achieved_cutoff_line(const KeptDesign& design) {
  const DesignSheet& sheet = design.state.sheet;
  try {
    const Figures figures = sheet_figures(design.order, sheet, ValueSet::Chosen);
    return "  Achieved -3 dB frequency " + frequency_label(figures.f_3db_hz, 6) +
           formatted(" (%+.2f %%)", figures.deviation_pct);
  } catch (const std::exception& failure) {  // an AnalysisError
    return std::string("  Achieved -3 dB frequency: none, ") + failure.what();
  }
}

void write_session_summary(const std::vector<KeptDesign>& designs, std::ostream& out) {
  for (std::size_t i = 0; i < designs.size(); ++i) {
    if (i > 0) out << '\n';
    for (const std::string& row : value_report_rows(designs[i])) out << row << '\n';
    out << achieved_cutoff_line(designs[i]) << '\n';
  }
}

}  // namespace zeld
