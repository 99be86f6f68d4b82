// The bill of materials of a cascade: one row per distinct part (the same
// kind, chosen value, tolerance and series), with its designators and how
// many there are, then the op-amps; as CSV with a header row.
#pragma once

#include <string>
#include <vector>

#include "cascade/cascade.h"
#include "exports/footprints.h"
#include "schematic/layout.h"

namespace zeld {

struct BillRow {
  std::vector<std::string> designators;
  std::string part;   // "resistor", "capacitor", "op-amp"
  std::string value;  // as the report writes it; the op-amp's name
  double chosen = 0;  // ohms or farads; 0 for an op-amp
  double tolerance_pct = 0;
  std::string series;  // "E24"; "" for an op-amp
  std::string footprint;   // "Resistor_SMD:R_0805_2012Metric"; "" for an op-amp
  std::string dielectric;  // a capacitor's: "C0G" up to 10 nF, "film" above
  std::string voltage;     // a capacitor's rating, "50V": the supply's span or more
};

// The series a resistor of a tolerance class comes from: E96 for 1 %, E24
// for 5 %, E12 for 10 %.
std::string resistor_series(double tolerance_pct);

// Resistors, then capacitors, then op-amps, each in the order of its first
// designator. `values` holds each part's text; `capacitor_series` names the
// capacitors' series.
std::vector<BillRow> bill_of_materials(const Cascade& cascade, const ValueTexts& values,
                                       const std::string& capacitor_series,
                                       FootprintStyle style = FootprintStyle::SurfaceMount);

// Designators,Quantity,Part,Value,Value (SI),Tolerance,Series,Footprint,
// Dielectric,Voltage: fields with a comma, a quote or a line end quoted,
// quotes doubled; one line a row. ASCII where the values and names are.
std::string bill_csv(const std::vector<BillRow>& rows);

}  // namespace zeld
