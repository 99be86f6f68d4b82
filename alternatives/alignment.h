// The ideal values of an alignment on the classic circuits of the three
// orders, stage by stage (their stages: stages_of() of the classic cascade).
//
// Each order is one or two stages: a real pole (R, C to ground) or a unity-gain
// Sallen-Key pair (Ra, Rb in series, Cg to ground, Cf to the output). The
// bias-balancing resistors carry the DC resistance at the other op-amp input.
#pragma once

#include <span>
#include <vector>

#include "alternatives/design_choice.h"
#include "analysis/classic_cascade.h"
#include "analysis/response.h"
#include "arithmetic/extended.h"
#include "design/design_sheet.h"

namespace zeld {

// What an alignment asks of one stage: a real pole at f0_hz, or a pair of
// natural frequency f0_hz and quality q.
struct SectionTarget {
  SectionKind kind;
  double f0_hz;
  double q;  // 0 for a real pole
};

// Classic: the sections the classic design's equations make, e.g. the third
// order's real pole and pair both at f / (2 pi K3) with Q = 1/sqrt(2).
// Butterworth: first order a real pole at f; second a pair at f, Q = 1/sqrt(2);
// third the real pole at f and a pair at f with Q = 1.
std::vector<SectionTarget> section_targets(Alignment alignment, FilterOrder order,
                                           double cutoff_hz);

// The frequency where the sections, cascaded, are 3 dB below their passband
// gain: for a low-pass the lowest such above DC, for a high-pass (each section
// the mirror of a low-pass one) the highest below infinity.
double sections_f_3db_hz(std::span<const Section> sections, FilterType type = FilterType::Lowpass);
// The passband edge of the same cascade for a ripple band `ripple_db` wide
// (passband_ripple_of()): where it leaves the band for good.
double sections_passband_edge_hz(std::span<const Section> sections, FilterType type,
                                 double ripple_db);
std::vector<Section> as_sections(const std::vector<SectionTarget>& targets);

// The ideal values of the alignment with `resistance_ohms` as the impedance
// level (the classic design's 1750 ohm); when the smallest capacitor would
// come out below 5 pF it is fixed there and the resistors follow, as in the
// classic design. Classic at 1750 ohm repeats the arithmetic of design_filter()
// to the bit. Fills cutoff_hz and the ideal fields; the chosen ones stay zero.
DesignSheet ideal_design(Alignment alignment, FilterOrder order, float cutoff_hz,
                         double resistance_ohms);

// Resistors computed for the capacitors the sheet holds in its ideal fields
// so that each stage meets its target (an unequal pair Ra > Rb where Cf/Cg is
// above 4 Q^2), and the bias-balancing resistors from them.
void resistors_for_capacitors(FilterOrder order, const std::vector<SectionTarget>& targets,
                              DesignSheet& sheet);

// The bias resistor of each stage from the stage resistors in `r`.
template <std::size_t N>
void balance_bias(FilterOrder order, std::array<float, N>& r) {
  for (const StageParts& stage : stages_of(order)) {
    const Extended sum =
        Extended(r[stage.r_a]) + (stage.r_b != 0 ? Extended(r[stage.r_b]) : Extended{});
    r[stage.r_bias] = static_cast<float>(sum);
  }
}

}  // namespace zeld
