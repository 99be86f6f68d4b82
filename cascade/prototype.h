// The all-pole prototypes, computed: Butterworth and Chebyshev (type I)
// poles in closed form, Bessel poles as the roots of the reverse Bessel
// polynomial.
//
// Normalisation, for a low-pass with its cutoff at 1 rad/s:
// - Butterworth and Bessel: the -3 dB point at the cutoff;
// - Chebyshev: the passband edge at the cutoff, where the gain last leaves
//   the ripple band; its -3 dB point lies above it (chebyshev_3db_ratio()).
// The passband gain is the gain at DC; an even-order Chebyshev ripples above
// it. A high-pass is the low-pass mirrored, s -> wc/s: every pole p becomes
// 1/p, the Qs stay.
#pragma once

#include <complex>
#include <vector>

#include "cascade/cascade.h"

namespace zeld {

inline constexpr int kLowestOrder = 1;
inline constexpr int kHighestOrder = 10;
inline constexpr double kLeastRippleDb = 0.01;
inline constexpr double kGreatestRippleDb = 3;
inline constexpr double kDefaultRippleDb = 0.5;

// The poles of the normalised low-pass prototype of `order`, each of a pair
// once (the one with the positive imaginary part), the real pole (odd order)
// with imaginary part 0. `ripple_db` is read for Chebyshev only. Classic has
// no prototype of its own: asking for it is a logic error.
std::vector<std::complex<double>> prototype_poles(Alignment alignment, int order, double ripple_db);

// A Chebyshev low-pass's -3 dB frequency (3 dB below its DC gain) over its
// passband edge.
double chebyshev_3db_ratio(int order, double ripple_db);

// The stages of the prototype at `cutoff_hz`: kind, type, f0 and Q filled,
// numbered in ascending Q with the real pole first; gain 1, no parts.
std::vector<CascadeStage> prototype_stages(Alignment alignment, FilterType type, int order,
                                           double ripple_db, double cutoff_hz);

// 1 / |H|^2 of one section of unity passband gain at `f_hz`: 1 + x^2 for a
// real pole, (1 - x^2)^2 + x^2/Q^2 for a pair, x = f/f0 for a low-pass and
// f0/f for a high-pass; 1 for a gain stage.
double section_loss(SectionKind kind, FilterType type, double f0_hz, double q, double f_hz);

// The magnitude of the stages' ideal transfer at `f_hz`, each stage's
// passband gain taken as 1, in dB (0 in the passband of a Butterworth).
double stages_gain_db(const std::vector<CascadeStage>& stages, double f_hz);

// The frequency of a design's -3 dB point as its prototype defines it: the
// cutoff, or for Chebyshev the cutoff moved by chebyshev_3db_ratio() (up for
// a low-pass, down for a high-pass).
double prototype_3db_hz(Alignment alignment, FilterType type, int order, double ripple_db,
                        double cutoff_hz);

}  // namespace zeld
