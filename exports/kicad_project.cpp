#include "exports/kicad_project.h"

#include <nlohmann/json.hpp>

#include "exports/footprints.h"
#include "exports/kicad_writers.h"

namespace zeld {

std::string kicad_project_file(std::string_view name) {
  // The tool fills in every setting left out with its default.
  nlohmann::ordered_json project = {
      {"meta", {{"filename", std::string(name) + ".kicad_pro"}, {"version", 1}}},
      {"net_settings",
       {{"classes", nlohmann::ordered_json::array({{{"name", "Default"},
                                                    {"clearance", 0.2},
                                                    {"track_width", 0.25},
                                                    {"via_diameter", 0.8},
                                                    {"via_drill", 0.4},
                                                    {"wire_width", 6},
                                                    {"bus_width", 12}}})},
        {"meta", {{"version", 2}}}}},
      {"schematic", {{"legacy_lib_dir", ""}, {"legacy_lib_list", nlohmann::ordered_json::array()}}},
      {"sheets", nlohmann::ordered_json::array({nlohmann::ordered_json::array({"", ""})})},
      {"text_variables", nlohmann::ordered_json::object()}};
  return project.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

KicadFiles kicad_files(const Cascade& cascade, const SchematicLayout& layout, std::string_view name,
                       std::string_view tool, FootprintStyle style) {
  const auto footprints = footprints_of(cascade, style);
  return {kicad_project_file(name), kicad_schematic(layout, name, tool, footprints),
          kicad_netlist(cascade, layout, name, tool, footprints)};
}

}  // namespace zeld
