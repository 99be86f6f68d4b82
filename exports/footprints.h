// The footprint of every part of a design, from KiCad's standard libraries:
// what the board editor places for each symbol.
//
// Surface mount (the default): resistors 0805; capacitors 0805 up to 100 nF
// (C0G below 10 nF, X7R or film above), 1206 up to 1 uF, 1210 beyond.
// Through hole: resistors axial (DIN 0207, 10.16 mm), capacitors up to 10 nF
// a 5 mm ceramic disc, above a 5 mm film box. The op-amps have none yet: the
// simulation symbol they are drawn with numbers its pins 1 to 5, which no
// op-amp package's pads follow.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cascade/cascade.h"

namespace zeld {

enum class FootprintStyle { SurfaceMount, ThroughHole };

// "smd", "tht".
std::optional<FootprintStyle> footprint_style_named(std::string_view name);

// "Library:Footprint" of each resistor and capacitor of the cascade, by
// designator.
std::map<std::string, std::string> footprints_of(const Cascade& cascade, FootprintStyle style);

}  // namespace zeld
