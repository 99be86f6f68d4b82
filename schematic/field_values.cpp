#include "schematic/field_values.h"

#include <cmath>
#include <cstdio>

namespace zeld {

std::string field_value(PartKind kind, double value) {
  struct Prefix {
    double scale;
    const char* name;
  };
  static constexpr Prefix kResistor[] = {{1e6, "Meg"}, {1e3, "k"}, {1, ""}};
  static constexpr Prefix kCapacitor[] = {{1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
  const bool resistor = kind == PartKind::Resistor;
  const Prefix* prefixes = resistor ? kResistor : kCapacitor;
  const Prefix* chosen = &prefixes[2];
  for (int i = 0; i < 3; ++i) {
    // The largest prefix the value reaches (rounding to three digits aside).
    if (value >= prefixes[i].scale * (1 - 5e-4)) {
      chosen = &prefixes[i];
      break;
    }
  }
  const double scaled = value / chosen->scale;
  char text[32];
  std::snprintf(text, sizeof text, scaled < 999.5 ? "%.3g%s" : "%.0f%s", scaled, chosen->name);
  return text;
}

}  // namespace zeld
