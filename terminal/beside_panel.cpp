#include "terminal/beside_panel.h"

#include <utility>

namespace zeld {

PanelPainter beside_panel_painter(BesidePainter painter, bool unicode) {
  return [painter = std::move(painter), unicode](SidePanel& panel) {
    BesideArea area{panel.columns, panel.rows, unicode, {}};
    area.cells.resize(panel.cells.size());
    painter(area);
    for (std::size_t i = 0; i < panel.cells.size(); ++i) {
      const BesideCell& cell = area.cells[i];
      panel.cells[i] = ScreenCell{cell.symbol, cell.foreground, cell.background};
    }
  };
}

}  // namespace zeld
