#include "exports/bill_of_materials.h"

#include <cmath>
#include <cstdio>

namespace zeld {
namespace {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string plain_number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

std::string resistor_series(double tolerance_pct) {
  if (tolerance_pct <= 1) return "E96";
  if (tolerance_pct <= 5) return "E24";
  return "E12";
}

// The least standard rating at or above the supply's whole span: the classic
// op-amp's +-22 V where no supply is named.
std::string capacitor_voltage(const Cascade& cascade) {
  const double span = cascade.supply_v > 0 ? 2 * cascade.supply_v : 44;
  for (const int rating : {16, 25, 50, 63, 100, 250, 400, 630}) {
    if (rating >= span) return std::to_string(rating) + "V";
  }
  return "1000V";
}

std::vector<BillRow> bill_of_materials(const Cascade& cascade, const ValueTexts& values,
                                       const std::string& capacitor_series, FootprintStyle style) {
  const auto footprints = footprints_of(cascade, style);
  const std::string voltage = capacitor_voltage(cascade);
  std::vector<BillRow> rows;
  for (const PartKind kind : {PartKind::Resistor, PartKind::Capacitor}) {
    const std::size_t first = rows.size();
    for (const CascadePart& part : cascade.parts) {
      if (part.kind != kind) continue;
      const std::string series =
          kind == PartKind::Resistor ? resistor_series(part.tolerance_pct) : capacitor_series;
      bool counted = false;
      for (std::size_t i = first; i < rows.size() && !counted; ++i) {
        BillRow& row = rows[i];
        if (row.chosen == part.chosen && row.tolerance_pct == part.tolerance_pct &&
            row.series == series) {
          row.designators.push_back(part.designator);
          counted = true;
        }
      }
      if (counted) continue;
      const auto text = values.find(part.designator);
      const bool capacitor = kind == PartKind::Capacitor;
      rows.push_back({{part.designator},
                      capacitor ? "capacitor" : "resistor",
                      text == values.end() ? plain_number(part.chosen, "%.6g") : text->second,
                      part.chosen,
                      part.tolerance_pct,
                      series,
                      footprints.at(part.designator),
                      capacitor ? (part.chosen <= 10e-9 * (1 + 1e-6) ? "C0G" : "film") : "",
                      capacitor ? voltage : ""});
    }
  }
  if (!cascade.opamps.empty()) {
    BillRow opamps{{}, "op-amp", cascade.opamp_name, 0, 0, "", "", "", ""};
    for (const CascadeOpAmp& opamp : cascade.opamps) opamps.designators.push_back(opamp.designator);
    rows.push_back(opamps);
  }
  return rows;
}

std::string bill_csv(const std::vector<BillRow>& rows) {
  std::string csv =
      "Designators,Quantity,Part,Value,Value (SI),Tolerance,Series,Footprint,Dielectric,Voltage\n";
  for (const BillRow& row : rows) {
    const bool passive = row.part != "op-amp";
    const std::vector<std::string> fields{
        joined(row.designators),
        std::to_string(row.designators.size()),
        row.part,
        row.value,
        passive ? plain_number(row.chosen, "%.6g") : "",
        passive && row.tolerance_pct > 0 ? plain_number(row.tolerance_pct, "%g") + "%" : "",
        row.series,
        row.footprint,
        row.dielectric,
        row.voltage};
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + csv_field(field);
    csv += line + "\n";
  }
  return csv;
}

}  // namespace zeld
