#include "checks/design_warnings.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace zeld {
namespace {

template <typename... Args>
std::string printed(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

std::string value_text(double value, PartKind kind) {
  struct Prefix {
    double scale;
    const char* name;
  };
  static constexpr Prefix kCapacitor[] = {
      {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
  static constexpr Prefix kResistor[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}};
  const bool capacitor = kind == PartKind::Capacitor;
  const std::span<const Prefix> prefixes =
      capacitor ? std::span<const Prefix>(kCapacitor) : std::span<const Prefix>(kResistor);
  const Prefix* chosen = &prefixes.back();
  for (const Prefix& prefix : prefixes) {
    // The largest unit the value reaches, 1 of it at least (rounding aside).
    if (std::fabs(value) >= prefix.scale * (1 - 1e-9)) {
      chosen = &prefix;
      break;
    }
  }
  return printed("%.4g %s%s", value / chosen->scale, chosen->name, capacitor ? "F" : "ohm");
}

namespace {

// What a resistor below 1 kohm does where it sits.
std::string small_resistor_effect(const CascadePart& part,
                                  const std::vector<CascadeOpAmp>& opamps) {
  for (const CascadeOpAmp& opamp : opamps) {
    if (part.net_a == opamp.output || part.net_b == opamp.output) {
      return "a heavy load on the output of " + opamp.designator + ", which drives it";
    }
  }
  if (part.net_a == "in" || part.net_b == "in") {
    return "a heavy load on the source that drives the filter's input";
  }
  if (opamps.empty() || part.net_a.empty()) {
    return "a heavy load on the op-amp output that drives it";
  }
  return "a heavy load, through the parts around it, on the op-amp output and the source that "
         "drive its nodes";
}

}  // namespace

void add_part_warnings(const std::vector<CascadePart>& parts, const TableEnds& resistor_table,
                       const TableEnds& capacitor_table, std::vector<DesignWarning>& warnings,
                       const std::vector<CascadeOpAmp>& opamps) {
  for (const CascadePart& part : parts) {
    const bool capacitor = part.kind == PartKind::Capacitor;
    const TableEnds& table = capacitor ? capacitor_table : resistor_table;
    const bool clamped = part.ideal > table.highest || part.ideal < table.lowest;
    const bool impractical =
        capacitor ? std::fmax(part.chosen, part.ideal) > kLargestPracticalCapacitor
                  : std::fmin(part.chosen, part.ideal) < kSmallestPracticalResistor;
    const bool bounded = capacitor ? part.chosen > kLargestCapacitor ||
                                         part.chosen < kSmallestCapacitor
                                   : part.chosen < kSmallestResistor ||
                                         part.chosen > kLargestResistor;
    // Most parts draw no warning: their values are written only for one.
    if (!clamped && !impractical && !bounded) continue;
    const std::string chosen = value_text(part.chosen, part.kind);
    const char* kind = capacitor ? "capacitor" : "resistor";
    if (clamped) {
      warnings.push_back({kClamped, part.designator,
                          part.designator + " is " + chosen + ", the " +
                              (part.ideal > table.highest ? "largest" : "smallest") + " " + kind +
                              " of its table; the design asks for " +
                              value_text(part.ideal, part.kind)});
    }
    const std::string asked = value_text(part.ideal, part.kind);
    const std::string sizes = part.designator + " is " + chosen +
                              (asked == chosen ? "" : ", the design asking for " + asked);
    if (capacitor && impractical) {
      warnings.push_back({kValueImpractical, part.designator,
                          sizes + ": above 0.1 F no capacitor suits a filter; choose another "
                                  "impedance (--resistance) or capacitor series"});
    } else if (!capacitor && impractical) {
      warnings.push_back({kValueImpractical, part.designator,
                          sizes + ": below 10 ohm no op-amp drives it; choose another impedance "
                                  "(--resistance) or capacitor series"});
    } else if (capacitor && part.chosen > kLargestCapacitor) {
      warnings.push_back({kCapacitorLarge, part.designator,
                          part.designator + " is " + chosen +
                              ", above 10 uF: an electrolytic, with its wide tolerance, leakage "
                              "and polarity"});
    } else if (capacitor && part.chosen < kSmallestCapacitor) {
      warnings.push_back({kCapacitorSmall, part.designator,
                          part.designator + " is " + chosen +
                              ", below 100 pF: the board's and the op-amp's own capacitances "
                              "are of that size"});
    } else if (!capacitor && part.chosen < kSmallestResistor) {
      warnings.push_back({kResistorSmall, part.designator,
                          part.designator + " is " + chosen + ", below 1 kohm: " +
                              small_resistor_effect(part, opamps)});
    } else if (!capacitor && part.chosen > kLargestResistor) {
      warnings.push_back({kResistorLarge, part.designator,
                          part.designator + " is " + chosen +
                              ", above 1 Mohm: its noise, the op-amp's bias current and the "
                              "board's leakage come to matter"});
    }
  }
}

void add_miss_warning(double reached_hz, double requested_hz, double class_pct,
                      std::vector<DesignWarning>& warnings) {
  const double miss_pct = (reached_hz - requested_hz) / requested_hz * 100;
  if (std::fabs(miss_pct) <= class_pct) return;
  warnings.push_back(
      {kMissesRequest, "",
       printed("the chosen parts put the cutoff at %.6g Hz, %+.2f %% from the request, beyond "
               "the %g %% class",
               reached_hz, miss_pct, class_pct)});
}

void add_response_warnings(const ResponseShape& shape, double class_pct,
                           std::vector<DesignWarning>& warnings) {
  if (shape.dip_lowest_hz) {
    const bool low = shape.type == FilterType::Lowpass;
    warnings.push_back(
        {kPassbandDips, "",
         printed("the pass band dips below -3 dB at %.6g Hz and rises back %s %.6g Hz; the dip "
                 "reaches %.3f dB at %.6g Hz",
                 shape.f_3db_hz, low ? "above" : "below", low ? *shape.dip_to_hz : *shape.dip_from_hz,
                 *shape.dip_lowest_db, *shape.dip_lowest_hz)});
  }
  if (shape.ripple_db && shape.asked_ripple_db) {
    const double allowance = ripple_allowance_db(class_pct);
    if (*shape.ripple_db > *shape.asked_ripple_db + allowance) {
      warnings.push_back(
          {kRippleExceeded, "",
           printed("the chosen parts ripple %.3f dB where %.4g dB was asked, more than the %g %% "
                   "class allows (%.3f dB more)",
                   *shape.ripple_db, *shape.asked_ripple_db, class_pct, allowance)});
    }
  }
}

void add_opamp_warnings(const OpAmpNeeds& needs, const GivenOpAmp& opamp,
                        std::vector<DesignWarning>& warnings) {
  if (opamp.supply_outside_range()) {
    warnings.push_back(
        {kSupply, "",
         printed("%s runs on %g to %g V in all; the supply of +-%g V gives it %g V", 
                 opamp.label().c_str(), *opamp.supply_min_v, *opamp.supply_max_v, *opamp.supply_v,
                 2 * *opamp.supply_v)});
  }
  if (needs.gbw_ok == false) {
    warnings.push_back(
        {kGbw, "",
         printed("%s has a GBW of %.6g Hz; the chosen values need %.6g Hz to keep the -3 dB "
                 "point within 1 %%",
                 opamp.label().c_str(), opamp.model.gbw_hz, needs.required_gbw_hz)});
  }
  for (const StageNeeds& stage : needs.stages) {
    // A filter of one stage says it once, as `gbw`.
    if (needs.stages.size() < 2 || stage.gbw_ok != false || !stage.required_gbw_hz) continue;
    warnings.push_back({kStageGbw, stage.opamp,
                        printed("%s needs a GBW of %.6g Hz to keep its stage's f0 and Q; %s has "
                                "%.6g Hz",
                                stage.opamp.c_str(), *stage.required_gbw_hz, opamp.label().c_str(),
                                opamp.model.gbw_hz)});
  }
  for (const StageNeeds& stage : needs.stages) {
    if (stage.slew_ok != false) continue;
    warnings.push_back({kSlew, stage.opamp,
                        printed("%s must slew %.4g V/us for %g Vpp; %s slews %.4g V/us",
                                stage.opamp.c_str(), stage.required_slew_v_per_us, needs.swing_vpp,
                                opamp.label().c_str(), opamp.slew_v_per_us.value_or(0))});
  }
}

void add_headroom_warning(const Headroom& headroom, std::vector<DesignWarning>& warnings) {
  if (!headroom.inner_limits()) return;
  double peak = 0;
  double at = 0;
  for (const OpAmpPeak& opamp : headroom.opamps) {
    if (opamp.opamp == headroom.limited_by) {
      peak = opamp.gain;
      at = opamp.at_hz;
    }
  }
  warnings.push_back(
      {kInternalClipping, headroom.limited_by,
       printed("%s clips first: its output peaks at %.3g times the input near %.4g Hz, so the "
               "input may swing %.3g Vpp where the output alone would take %.3g Vpp",
               headroom.limited_by.c_str(), peak, at, headroom.input_vpp,
               headroom.output_input_vpp)});
}

void add_resistance_warning(double asked_ohms, double floor_farads,
                            const std::vector<CascadePart>& parts,
                            std::vector<DesignWarning>& warnings) {
  for (const CascadePart& part : parts) {
    if (part.kind != PartKind::Capacitor) continue;
    if (std::fabs(part.ideal / floor_farads - 1) > 1e-6) continue;
    std::string resistor;
    for (const CascadePart& other : parts) {
      if (other.kind == PartKind::Resistor && other.stage == part.stage && resistor.empty()) {
        resistor =
            " (" + other.designator + " " + value_text(other.ideal, PartKind::Resistor) + ")";
      }
    }
    warnings.push_back({kResistanceOverridden, "",
                        "the impedance level of " + value_text(asked_ohms, PartKind::Resistor) +
                            " could not be kept: " + part.designator + " would fall below " +
                            value_text(floor_farads, PartKind::Capacitor) + ", so stage " +
                            std::to_string(part.stage) + " runs at a lower level" + resistor});
    return;
  }
}

}  // namespace zeld
