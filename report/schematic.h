// The fixed schematic of each filter order on the graphics screen.
#pragma once

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// Switches to the graphics screen and draws the frame, the circuit and the
// empty report box. Does nothing while `menu_return_requested` is set.
void draw_schematic(FilterOrder order, Console& console, const PassState& state);

}  // namespace zeld
