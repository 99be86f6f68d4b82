#include "app/session_summary.h"

#include <cstdio>
#include <exception>
#include <ostream>

#include "analysis/response.h"
#include "console/console.h"
#include "plot/response_plot.h"
#include "report/value_report.h"

namespace zeld {
namespace {

// Stands in for the keyboard at the report's closing prompt: reads the rows
// there and answers with ENTER.
class ReportReader : public Frontend {
 public:
  explicit ReportReader(FilterOrder order) : order_(order) {}
  Key read_key(const Console& screen) override {
    if (screen.mode() == ScreenMode::Graphics && rows_.empty()) {
      rows_ = report_text_rows(order_, screen);
    }
    return Key{KeyKind::Enter, 0};
  }
  void beep() override {}
  std::vector<std::string> rows() const { return rows_; }

 private:
  FilterOrder order_;
  std::vector<std::string> rows_;
};

}  // namespace

std::vector<std::string> value_report_rows(const KeptDesign& design) {
  ReportReader reader(design.order);
  // The report printed on an empty graphics screen: no schematic label shares its rows.
  Console console(reader, CanvasPixels::GridOnly);
  console.enter_graphics_mode();
  PassState state = design.state;
  show_value_report(design.order, console, state);
  return reader.rows();
}

std::string achieved_cutoff_line(const KeptDesign& design) {
  const DesignSheet& sheet = design.state.sheet;
  try {
    const AcResponse chosen(make_circuit(design.order, part_values(sheet, ValueSet::Chosen)));
    const Figures figures = compute_figures(chosen, sheet.cutoff_hz);
    char deviation[32];
    std::snprintf(deviation, sizeof deviation, "%+.2f %%", figures.deviation_pct);
    return "  Achieved -3 dB frequency " + frequency_label(figures.f_3db_hz, 6) + " (" + deviation +
           ")";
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
