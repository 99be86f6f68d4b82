// The files of a project, one writer each (see kicad_project.h).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "cascade/cascade.h"
#include "schematic/layout.h"

namespace zeld {

// `footprints`: "Library:Footprint" by designator (exports/footprints.h).
std::string kicad_schematic(const SchematicLayout& layout, std::string_view name,
                            std::string_view tool,
                            const std::map<std::string, std::string>& footprints);
std::string kicad_netlist(const Cascade& cascade, const SchematicLayout& layout,
                          std::string_view name, std::string_view tool,
                          const std::map<std::string, std::string>& footprints);
std::string kicad_project_file(std::string_view name);

}  // namespace zeld
