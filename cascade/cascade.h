// The filter as a cascade of stages: the one description that the design
// fills and that the analysis, the netlist, the plots, the schematics and the
// exports all read.
//
// Each stage is one op-amp circuit realising a real pole (first order) or a
// pole pair (second order) of the filter, low- or high-pass, in one topology,
// or a gain stage of no pole that carries the filter's gain apart.
// Its parts are named once, with designators numbered through the cascade in
// stage order (R1, R2, ..., C1, ..., IC1, ...), and joined by named nets:
//
//   "0"    ground
//   "in"   the filter's input, driven by the source
//   "out"  the filter's output, the last stage's op-amp output
//   "vcc", "vee"  the op-amps' positive and negative supplies
//   any other name: a net inside the cascade ("ic1_p", "r1_r2", ...)
//
// The classic designs are cascades too, with their own designators, nets and
// values; their screens and reports keep drawing them from the same values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeld {

enum class FilterType { Lowpass, Highpass };
enum class Topology { SallenKey, Mfb };
// Flat: a stage of gain alone, with no pole.
enum class SectionKind { Real, Pair, Flat };
enum class PartKind { Resistor, Capacitor };
// The shape of the response: the classic design's own, or a textbook
// all-pole prototype.
enum class Alignment { Classic, Butterworth, Bessel, Chebyshev };

inline constexpr std::string_view kGroundNet = "0";
inline constexpr std::string_view kInputNet = "in";
inline constexpr std::string_view kOutputNet = "out";
inline constexpr std::string_view kPositiveSupplyNet = "vcc";
inline constexpr std::string_view kNegativeSupplyNet = "vee";

// A resistor or a capacitor between two nets.
struct CascadePart {
  std::string designator;  // "R1", "C3"
  PartKind kind = PartKind::Resistor;
  int stage = 1;  // the number of the stage it belongs to
  std::string net_a;
  std::string net_b;
  double ideal = 0;          // ohms or farads, as designed
  double chosen = 0;         // the standard value taken for it
  double tolerance_pct = 0;  // the class it is bought in
};

// An op-amp of a stage, fed from "vcc" and "vee".
struct CascadeOpAmp {
  std::string designator;  // "IC1"
  int stage = 1;
  std::string non_inverting;
  std::string inverting;
  std::string output;
};

// What a stage is asked to do, and what realises it.
struct CascadeStage {
  int number = 1;  // from 1, in the order the signal passes
  SectionKind kind = SectionKind::Real;
  Topology topology = Topology::SallenKey;
  FilterType type = FilterType::Lowpass;
  double f0_hz = 0;                // the target natural frequency
  std::optional<double> q;         // the target Q of a pair; none for a real pole
  double gain = 1;                 // the target passband gain, signed (an inverting stage below 0)
  std::vector<std::string> parts;  // designators of its resistors and capacitors
  std::string opamp;               // designator of its op-amp
};

struct Cascade {
  FilterType type = FilterType::Lowpass;
  Alignment alignment = Alignment::Classic;
  // The requested cutoff: the -3 dB point, or for Chebyshev the passband edge
  // (where the gain last leaves the ripple band).
  double cutoff_hz = 0;
  std::optional<double> ripple_db;  // the passband ripple of a Chebyshev design
  std::vector<CascadeStage> stages;
  std::vector<CascadePart> parts;
  std::vector<CascadeOpAmp> opamps;
  std::string opamp_name = "NE531N";  // the op-amp's part name, as the report prints it
  // The op-amps' split supply, +- volts; 0 where none is named (the classic
  // circuits' op-amp runs on +-5 to 22 V).
  double supply_v = 0;

  // The product of the stages' target gains: the passband gain, signed.
  double gain() const;
  // The filter's order: one per real pole, two per pair.
  int order() const;
  // The part or op-amp of that designator; nullptr when there is none.
  const CascadePart* part(std::string_view designator) const;
  CascadePart* part(std::string_view designator);
  const CascadeOpAmp* opamp(std::string_view designator) const;
};

}  // namespace zeld
