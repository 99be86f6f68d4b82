// A design as a project of the board tool (KiCad 6): the project file, the
// schematic of its layout with the standard symbols embedded, and the
// netlist (version "E") of the same connections. Designators and values are
// the design's; the nets are named GND, VCC, VEE, /in and /out, the others
// as the SPICE netlist names its nodes.
#pragma once

#include <string>
#include <string_view>

#include "cascade/cascade.h"
#include "exports/footprints.h"
#include "schematic/layout.h"

namespace zeld {

struct KicadFiles {
  std::string project;    // NAME.kicad_pro
  std::string schematic;  // NAME.kicad_sch
  std::string netlist;    // NAME.net
};

// `tool` names the program in the files ("zeld 1.0.0"). The layout must be
// the cascade's. Every symbol carries its footprint of `style`, in the
// schematic and in the netlist, so that the board editor places every part.
KicadFiles kicad_files(const Cascade& cascade, const SchematicLayout& layout, std::string_view name,
                       std::string_view tool,
                       FootprintStyle style = FootprintStyle::SurfaceMount);

// The netlist's name of a cascade's net.
std::string kicad_net_name(std::string_view net);

}  // namespace zeld
