// A part's value as a schematic and a buyer write it, and as SPICE reads it:
// three significant digits at most and the prefix in place of the decimal
// point's unit, no unit after it: 910, 1.8k, 4.75k, 1Meg; 47p, 6.8n, 130n,
// 4.7u. (SPICE reads M as milli: a megohm is "Meg".)
#pragma once

#include <string>

#include "cascade/cascade.h"

namespace zeld {

std::string field_value(PartKind kind, double value);

}  // namespace zeld
