// The design a scripted command asks for beside the classic one: the
// alignment of the ideal values, how standard values replace them, whether the
// capacitors are chosen first from a series, and the impedance level.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cascade/cascade.h"

namespace zeld {

enum class Fit { Nearest, Best };
// Where the passband gain goes: spread evenly over the stages, all in the
// first or the last one, in a gain stage of its own after the filter's, or
// (Auto) where it does least harm.
enum class GainStages { Auto, Even, First, Last, Separate };
// None: every part rounded to its own table, the capacitors to the whole
// capacitor table. E6, E12, E24: the capacitors are taken first from that
// series and the resistors computed for them.
enum class CapacitorSeries { None, E6, E12, E24 };

// The impedance level of the classic design, and the range a request may set.
inline constexpr double kClassicResistanceOhms = 1750;
inline constexpr double kLowestResistanceOhms = 100;
inline constexpr double kHighestResistanceOhms = 1e6;

inline constexpr double kLowestGain = 1;
inline constexpr double kHighestGain = 100;

struct DesignChoice {
  Alignment alignment = Alignment::Classic;
  Fit fit = Fit::Nearest;
  CapacitorSeries capacitors = CapacitorSeries::None;
  double resistance_ohms = kClassicResistanceOhms;
  // Each stage at the impedance its frequency, gain and topology suit
  // (alternatives/stage_impedance.h) in place of resistance_ohms: the default
  // of a design on the cascade with neither a level nor a table asked for.
  bool impedance_per_stage = false;
  FilterType type = FilterType::Lowpass;
  Topology topology = Topology::SallenKey;
  double gain = 1;         // the passband gain's magnitude, V/V
  GainStages gain_stages = GainStages::Auto;
  double ripple_db = 0.5;  // Chebyshev's passband ripple
  // The stopband edge the request names, where the best fit's transition
  // band ends; 0 for none (twice the cutoff, half of it for a high-pass).
  double stopband_hz = 0;
  // --compensate: the single-pole op-amp the stages are pre-distorted for,
  // 1/A(s) = 1/a0 + s/(2 pi gbw); a gbw of 0 compensates nothing.
  double compensation_gbw_hz = 0;
  double compensation_a0 = std::numeric_limits<double>::infinity();

  bool compensated() const { return compensation_gbw_hz > 0; }

  // The classic design, exactly: the interactive program's only one.
  bool is_classic_design() const;
  // A design on the classic circuits of orders 1 to 3: low-pass, unity gain,
  // Sallen-Key, the classic or the Butterworth alignment, whatever the fit,
  // the capacitors and the level. Every other design is on the cascade alone.
  bool on_classic_circuit(int order) const;
};

// "classic", "butterworth", "bessel", "chebyshev"
std::optional<Alignment> alignment_named(std::string_view name);
std::optional<Fit> fit_named(std::string_view name);                 // "nearest", "best"
std::optional<CapacitorSeries> series_named(std::string_view name);  // "E6", "E12", "E24", "table"
std::string_view name_of(Alignment alignment);
std::string_view name_of(Fit fit);
std::optional<GainStages> gain_stages_named(std::string_view name);  // "auto", "even", ...
std::string_view name_of(GainStages placement);
std::string_view name_of(CapacitorSeries series);                    // "table" for None
std::optional<FilterType> filter_type_named(std::string_view name);  // "lowpass", "highpass"
std::optional<Topology> topology_named(std::string_view name);       // "sallen-key", "mfb"
std::string_view name_of(FilterType type);
std::string_view name_of(Topology topology);

// A resistance answer: a plain decimal number of ohms from 100 to 1e6.
std::optional<double> resistance_from_text(std::string_view text);

// The one line that names the design, e.g.
// "butterworth alignment, best fit, E12 capacitors first, 1750 ohm level",
// "..., E12 capacitors first, each stage's impedance from its frequency".
std::string describe(const DesignChoice& choice);

}  // namespace zeld
