// The program's painter of the columns beside the PC screen, as the frame's
// panel painter.
#pragma once

#include "modules/beside_screen.h"
#include "terminal/terminal_frame.h"

namespace zeld {

// Hands `painter` a blank area of the panel's size (ASCII only unless
// `unicode`) and takes what it paints into the panel.
PanelPainter beside_panel_painter(BesidePainter painter, bool unicode);

}  // namespace zeld
