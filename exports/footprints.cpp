#include "exports/footprints.h"

namespace zeld {
namespace {

std::string capacitor_footprint(double farads, FootprintStyle style) {
  if (style == FootprintStyle::ThroughHole) {
    return farads <= 10e-9 ? "Capacitor_THT:C_Disc_D5.0mm_W2.5mm_P5.00mm"
                           : "Capacitor_THT:C_Rect_L7.2mm_W3.5mm_P5.00mm_FKS2_FKP2_MKS2_MKP2";
  }
  if (farads <= 100e-9 * (1 + 1e-6)) return "Capacitor_SMD:C_0805_2012Metric";
  if (farads <= 1e-6 * (1 + 1e-6)) return "Capacitor_SMD:C_1206_3216Metric";
  return "Capacitor_SMD:C_1210_3225Metric";
}

}  // namespace

std::optional<FootprintStyle> footprint_style_named(std::string_view name) {
  if (name == "smd") return FootprintStyle::SurfaceMount;
  if (name == "tht") return FootprintStyle::ThroughHole;
  return std::nullopt;
}

std::map<std::string, std::string> footprints_of(const Cascade& cascade, FootprintStyle style) {
  const bool smd = style == FootprintStyle::SurfaceMount;
  std::map<std::string, std::string> footprints;
  for (const CascadePart& part : cascade.parts) {
    footprints[part.designator] =
        part.kind == PartKind::Resistor
            ? (smd ? "Resistor_SMD:R_0805_2012Metric"
                   : "Resistor_THT:R_Axial_DIN0207_L6.3mm_D2.5mm_P10.16mm_Horizontal")
            : capacitor_footprint(part.chosen, style);
  }
  return footprints;
}

}  // namespace zeld
