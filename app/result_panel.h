// The panel beside the result screen in a wide terminal: what the chosen
// parts really do (the requested cutoff, the -3 dB frequency reached and its
// deviation, each section's f0 and Q) and a small plot of the magnitude of
// the ideal and the chosen values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cascade/cascade.h"
#include "modules/side_panel.h"
#include "plot/response_plot.h"

namespace zeld {

// The panel needs this many columns right of the screen; with fewer it
// stays blank.
inline constexpr int kPanelColumns = 40;

struct PanelFigure {
  std::string label;
  std::string value;
};

struct ResultPanel {
  std::vector<PanelFigure> figures;
  std::optional<ResponsePlot> plot;
  std::string failure;  // why there are no figures: the analysis found none
};

// The panel of a design (for the interactive design, the cascade of its
// sheet as the design step left it, before the value report rescales its
// fields). Analyses the chosen values with an ideal op-amp. With
// `tolerance_pct`, the tolerance answer, the panel names the resistor table
// the answer chose ("1 % 1RESARY.DAT"): an answer beyond 1, 5 and 10
// takes the 1 % table without a word on the screen.
ResultPanel result_panel_of(const Cascade& cascade,
                            std::optional<float> tolerance_pct = std::nullopt);

// Paints the panel into the area: a heading, the figures, the plot below
// them down to the row above the bottom one. Paints nothing into an area
// narrower than kPanelColumns.
void paint_result_panel(const ResultPanel& panel, SidePanel& area);

}  // namespace zeld
