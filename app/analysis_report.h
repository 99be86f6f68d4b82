// The figures of `zeld analyze` as text and as JSON.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/spread.h"
#include "analysis/noise.h"
#include "analysis/sweep.h"
#include "analysis/time_response.h"
#include "app/tolerance_report.h"
#include "cascade/cascade.h"
#include "checks/design_warnings.h"
#include "opamp/opamp_requirements.h"

namespace zeld {

// What one analysis found, for the ideal and the chosen values.
struct AnalysisReport {
  Cascade cascade;  // the design analysed: its type, alignment, stages and parts
  double cutoff_hz = 0;
  double requested_gain = 1;  // the passband gain's magnitude as requested, V/V
  double tolerance_pct = 0;
  double resistor_class_pct = 1;
  OpAmpModel opamp;
  GivenOpAmp given;  // the op-amp as given: its name, slew rate and the swing
  OpAmpNeeds needs;  // what the op-amps must do for the chosen values
  // The chosen values' deviation with ideal op-amps, where a model is given:
  // the miss line blames the op-amp when they alone would stay in the class.
  std::optional<double> ideal_opamp_deviation_pct;
  ToleranceFigures tolerance;
  std::vector<DesignWarning> warnings;
  Figures ideal;
  Figures chosen;
  // A design other than the classic one: the line that names it, and with the
  // best fit the nearest-value figures to show beside the best ones.
  std::string design;
  // --opamp auto: why the part was taken (or that none was).
  std::string opamp_choice;
  std::optional<Figures> nearest;
  // The chosen circuit's delay and time responses, where reported.
  std::optional<GroupDelayFigures> group_delay;
  std::optional<TimeFigures> time;
  std::optional<Headroom> headroom;  // at every op-amp, for the op-amps' swing
  std::optional<NoiseFigures> noise;
  NoiseSources noise_sources;
  std::optional<SpreadFigures> spread;
  std::uint64_t seed = 0;
  double cap_tolerance_pct = 0;
};

void write_analysis_text(const AnalysisReport& report, std::ostream& out);

// "The chosen parts miss the requested cutoff by 44.96 %, more than the 5 %
// resistor tolerance.", where the deviation is beyond the resistors' class;
// empty otherwise.
std::string tolerance_miss(double deviation_pct, double resistor_class_pct);
nlohmann::ordered_json analysis_json(const AnalysisReport& report);

// The sweep of both value sets at the same frequencies, written as it is
// made: a row, or a JSON object, a point.
void write_sweep_csv(LogSweep& ideal, LogSweep& chosen, std::ostream& out);
// `report` as analysis_json() lays it out with dump(2), its last member
// "sweep", the points' array.
void write_sweep_json(const nlohmann::ordered_json& report, LogSweep& ideal, LogSweep& chosen,
                      std::ostream& out);

}  // namespace zeld
