// What the scripted commands print of a design other than the classic one:
// the line that names it and its analysed -3 dB points and Qs, as text and as
// JSON fields.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "alternatives/alternative_design.h"

namespace zeld {

// "  Design    butterworth alignment, best fit, capacitors from the table, 1750 ohm level"
std::string design_line(const DesignOutcome& outcome);

// One line per analysed value set, e.g.
// "  Nearest   -3 dB at 951.02 Hz (-4.90 %), Q 0.7049".
std::vector<std::string> response_lines(const DesignOutcome& outcome);

// "alignment", "fit", "capacitors", "resistance_ohms" and "response" with the
// figures of the ideal, nearest and (for the best fit) best value sets.
void add_design_fields(const DesignOutcome& outcome, nlohmann::ordered_json& design);

}  // namespace zeld
