// What a design should be warned about: values that are hard to build or buy,
// values the tables could not give, a request the chosen parts miss, an
// op-amp too slow for the circuit. Never a refusal: the design stands, and
// the report says what to look at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/passband.h"
#include "cascade/cascade.h"
#include "opamp/headroom.h"
#include "opamp/opamp_requirements.h"

namespace zeld {

// Codes, as the JSON gives them.
inline constexpr const char* kClamped = "clamped";
inline constexpr const char* kCapacitorLarge = "capacitor-large";
inline constexpr const char* kCapacitorSmall = "capacitor-small";
inline constexpr const char* kResistorSmall = "resistor-small";
inline constexpr const char* kResistorLarge = "resistor-large";
inline constexpr const char* kResistanceOverridden = "resistance-overridden";
inline constexpr const char* kMissesRequest = "misses-request";
inline constexpr const char* kGbw = "gbw";
inline constexpr const char* kSlew = "slew";
inline constexpr const char* kStageGbw = "stage-gbw";
inline constexpr const char* kPassbandDips = "passband-dips";
inline constexpr const char* kRippleExceeded = "ripple-exceeded";
inline constexpr const char* kSupply = "supply";
inline constexpr const char* kInternalClipping = "internal-clipping";

// The bounds beyond which a value draws a warning.
inline constexpr double kLargestCapacitor = 10e-6;
inline constexpr double kSmallestCapacitor = 100e-12;
inline constexpr double kSmallestResistor = 1e3;
inline constexpr double kLargestResistor = 1e6;

struct DesignWarning {
  std::string code;
  std::string part;  // the designator it concerns; empty for the design as a whole
  std::string text;  // one line, ASCII, without the "Warning: " the text report adds
};

// The first and last values of a table the chosen values come from.
struct TableEnds {
  double lowest = 0;
  double highest = 0;
};

// A value as an engineer writes it: "2700 uF", "5.1 pF", "226 ohm", "1.5 Mohm".
std::string value_text(double value, PartKind kind);

// For each part in order: `clamped` where its ideal value lies beyond its
// table's ends (so the chosen one is the end), then the bounds above; a
// resistor below 10 ohm or a capacitor above 0.1 F as `value-impractical`
// in place of those. A small resistor's warning says what its value does
// where it sits: on one of `opamps`' outputs, at the filter's input, or
// elsewhere.
inline constexpr const char* kValueImpractical = "value-impractical";
inline constexpr double kSmallestPracticalResistor = 10;
inline constexpr double kLargestPracticalCapacitor = 0.1;
void add_part_warnings(const std::vector<CascadePart>& parts, const TableEnds& resistor_table,
                       const TableEnds& capacitor_table, std::vector<DesignWarning>& warnings,
                       const std::vector<CascadeOpAmp>& opamps = {});

// `misses-request` when the chosen parts' -3 dB point (or passband edge)
// lies farther from the request than the resistor class.
void add_miss_warning(double reached_hz, double requested_hz, double class_pct,
                      std::vector<DesignWarning>& warnings);

// The response of the chosen parts: `passband-dips` where, past the -3 dB
// point, it rises back above that level (`dip`); `ripple-exceeded` where the
// ripple it shows (`ripple_db`) exceeds the one asked (`asked_ripple_db`) by
// more than a change of the resistor class makes of a gain
// (ripple_allowance_db()).
struct ResponseShape {
  FilterType type = FilterType::Lowpass;
  double f_3db_hz = 0;
  std::optional<double> dip_from_hz, dip_to_hz, dip_lowest_hz, dip_lowest_db;
  std::optional<double> ripple_db;
  std::optional<double> asked_ripple_db;
};
void add_response_warnings(const ResponseShape& shape, double class_pct,
                           std::vector<DesignWarning>& warnings);

// `supply` when the supply lies outside the given part's range, `gbw` when
// the given op-amp's GBW is below the required one, `stage-gbw`
// for each stage whose own need it does not meet, and `slew` for each stage
// whose op-amp cannot follow the swing.
void add_opamp_warnings(const OpAmpNeeds& needs, const GivenOpAmp& opamp,
                        std::vector<DesignWarning>& warnings);

// `internal-clipping` where an inner op-amp's peak limits the input below
// what the output alone would allow.
void add_headroom_warning(const Headroom& headroom, std::vector<DesignWarning>& warnings);

// `resistance-overridden` when the impedance level asked for (`asked_ohms`)
// could not be kept: a capacitor's ideal value sits at the design's smallest
// capacitance, `floor_farads`, to which the design lowers the level of a
// stage whose capacitors would come out smaller.
void add_resistance_warning(double asked_ohms, double floor_farads,
                            const std::vector<CascadePart>& parts,
                            std::vector<DesignWarning>& warnings);

}  // namespace zeld
