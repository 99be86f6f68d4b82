// Where the panels of a plot file lie on its page, as fractions of its width
// and height from the lower-left corner (PLplot's viewport coordinates).
#pragma once

namespace zeld {

struct PanelPlace {
  double left, right, bottom, top;
};

// Magnitude above phase, when any curve has a phase.
inline constexpr PanelPlace kMagnitudePanel = {0.11, 0.94, 0.45, 0.92};
inline constexpr PanelPlace kPhasePanel = {0.11, 0.94, 0.10, 0.36};
// The magnitude alone.
inline constexpr PanelPlace kMagnitudeOnlyPanel = {0.11, 0.94, 0.12, 0.92};

}  // namespace zeld
