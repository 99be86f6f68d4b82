// The design a command exports: its cascade with the chosen values, and each
// part's value in the field's notation (schematic/field_values.h).
#pragma once

#include <iosfwd>
#include <string>

#include "app/design_command.h"
#include "cascade/cascade.h"
#include "schematic/layout.h"

namespace zeld {

struct ExportedDesign {
  Cascade cascade;
  ValueTexts values;             // "R1" -> "1.8k", "C1" -> "91n"
  std::string capacitor_series;  // "E24": the series the capacitors come from
};

// Designs the request as `zeld design` does. Returns 0, or the exit status
// after writing the refusal or the fault to `err`: 2 for refused input, 1 for
// a data fault.
int export_design(const DesignRequest& request, ExportedDesign& design, std::ostream& err);

}  // namespace zeld
