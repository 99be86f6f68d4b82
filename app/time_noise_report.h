// The chosen circuit in time, in noise and at its op-amps' headroom, as
// `zeld analyze` reports them: lines of the text, members of the JSON.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>

#include "app/analysis_report.h"

namespace zeld {

// The group delay, headroom, noise (with its largest contributions), step
// and impulse lines, each where the report holds it.
void write_time_and_noise_text(const AnalysisReport& report, std::ostream& out);

// group_delay, headroom, noise, step and impulse, each where the report
// holds it.
void add_time_and_noise_json(const AnalysisReport& report, nlohmann::ordered_json& json);

}  // namespace zeld
