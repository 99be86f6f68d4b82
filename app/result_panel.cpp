#include "app/result_panel.h"

#include <cstdio>
#include <exception>

#include "analysis/response.h"
#include "app/analyze_command.h"
#include "app/design_plot.h"
#include "app/formatted.h"
#include "design/value_selection.h"
#include "plot/character_plot.h"

namespace zeld {
namespace {

constexpr int kLeft = 2;          // the panel's text starts in its second column
constexpr int kValueColumn = 22;  // where the figures' values start
constexpr int kFreeBottomRows = 1;
constexpr std::uint8_t kHeadingColour = 14;  // yellow
constexpr std::uint8_t kLabelColour = 7;
constexpr std::uint8_t kValueColour = 15;

std::vector<PanelFigure> figures_of(const Figures& figures) {
  std::vector<PanelFigure> rows = {
      {"Requested cutoff", frequency_label(figures.cutoff_hz, 6)},
      {"-3 dB frequency", frequency_label(figures.f_3db_hz, 6)},
      {"Deviation", formatted("%+.2f %%", figures.deviation_pct)},
  };
  for (std::size_t i = 0; i < figures.sections.size(); ++i) {
    const Section& section = figures.sections[i];
    const std::string name = "Section " + std::to_string(i + 1) +
                             (section.kind == SectionKind::Real ? ", real" : ", pair");
    rows.push_back({name + " f0", frequency_label(section.f0_hz, 6)});
    if (section.q) rows.push_back({name + " Q", formatted("%.4f", *section.q)});
  }
  return rows;
}

void put_plot(const ResponsePlot& plot, SidePanel& area, int top) {
  const int width = area.columns - kLeft;
  const int height = area.rows - kFreeBottomRows - top + 1;
  if (width < kMinimumPlotWidth || height < kMinimumPlotHeight) return;
  const CharacterPlot cells = render_character_plot(
      plot, width, height, area.unicode ? PlotGlyphs::Unicode : PlotGlyphs::Ascii);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const PlotCell& cell = cells.at(row, column);
      area.at(top + row, kLeft + column) = ScreenCell{cell.glyph, cell.foreground, cell.background};
    }
  }
}

}  // namespace

ResultPanel result_panel_of(const Cascade& cascade, std::optional<float> tolerance_pct) {
  ResultPanel panel;
  try {
    const OpAmpModel ideal_opamp;
    panel.figures = figures_of(circuit_figures(cascade, ValueSet::Chosen));
    if (tolerance_pct) {
      const TableFile& table = resistor_table_for(*tolerance_pct);
      panel.figures.insert(panel.figures.begin() + 1,
                           {"Resistor table", formatted("%g %% %s", resistor_class_pct(*tolerance_pct),
                                                        std::string(table.name).c_str())});
    }
    // A decade below the cutoff to two above it (a high-pass: two below to
    // one above): the pass band's edge and the stop band's slope.
    const double c = cascade.cutoff_hz;
    const DesignPlotRange range = cascade.type == FilterType::Lowpass
                                      ? DesignPlotRange{c / 10.0, c * 100.0, 121}
                                      : DesignPlotRange{c / 100.0, c * 10.0, 121};
    panel.plot = design_response_plot(cascade, ideal_opamp, range);
  } catch (const std::exception& failure) {  // an AnalysisError
    panel.figures.clear();
    panel.plot.reset();
    panel.failure = failure.what();
  }
  return panel;
}

void paint_result_panel(const ResultPanel& panel, SidePanel& area) {
  if (area.columns < kPanelColumns) return;
  area.put(2, kLeft, "Analysis of the chosen parts", kHeadingColour);
  int row = 4;
  if (!panel.failure.empty()) {
    area.put_wrapped(row, kLeft, "No analysis: " + panel.failure, kLabelColour);
    return;
  }
  for (const PanelFigure& figure : panel.figures) {
    area.put(row, kLeft, figure.label, kLabelColour);
    area.put(row++, kValueColumn, figure.value, kValueColour);
  }
  if (panel.plot) put_plot(*panel.plot, area, row + 1);
}

}  // namespace zeld
