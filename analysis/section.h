// One section of a filter: a real pole, or a complex pole pair with its
// natural frequency and quality.
#pragma once

#include <optional>

#include "cascade/cascade.h"

namespace zeld {

// A Q that moves more than this many per cent for 1 % of one part is too
// sensitive to its parts: the stage warns, and the gain leaves it.
inline constexpr double kMostQSensitivity = 2;

struct Section {
  SectionKind kind = SectionKind::Real;
  double f0_hz = 0;
  std::optional<double> q;  // none for a real pole
};

}  // namespace zeld
