// The spread of a circuit's figures when its parts vary within their
// tolerances: a Monte Carlo sampling and the worst-case corners.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "analysis/response.h"

namespace zeld {

// How a part's value is drawn within its tolerance: uniformly, or normally
// with the tolerance as three standard deviations.
enum class Distribution { Uniform, Normal };

struct SpreadRequest {
  int samples = 10000;
  std::uint64_t seed = 1;
  double resistor_tolerance_pct = 1;
  double capacitor_tolerance_pct = 5;
  int threads = 0;  // 0: one per processor
  Distribution distribution = Distribution::Uniform;
};

// The samples are drawn in blocks of this many, each from its own engine.
inline constexpr int kSpreadBlockSamples = 1024;

// The seed of block `block`'s std::mt19937_64: SplitMix64's finaliser over
// (seed, block).
std::uint64_t spread_block_seed(std::uint64_t seed, int block);

// Calls draw(engine, i) for each sample i of block `block` below `samples`,
// in order, with the block's own engine: the one order of the draws that the
// spread, its band and the yield share.
template <class Draw>
void draw_spread_block(std::uint64_t seed, int block, int samples, const Draw& draw) {
  std::mt19937_64 engine(spread_block_seed(seed, block));
  const int last = std::min((block + 1) * kSpreadBlockSamples, samples);
  for (int i = block * kSpreadBlockSamples; i < last; ++i) draw(engine, i);
}

// A part's deviation drawn from one word of the engine, as a fraction of its
// tolerance: 2u - 1 for the uniform draw, z/3 with z the standard normal
// quantile of u for the normal one, u the word's unit_fraction() (nudged
// half a step off 0 for the quantile).
double unit_deviation(std::uint64_t word, Distribution distribution);

// The value a part of `nominal` takes at that deviation:
// nominal x (1 + tolerance_pct / 100 x deviation).
inline double drawn_value(double nominal, double tolerance_pct, double deviation) {
  return nominal * (1 + tolerance_pct / 100 * deviation);
}

// The standard normal distribution's quantile at p in (0, 1), to a relative
// 1e-15 or so.
double normal_quantile(double p);

// Order statistics of a sample, the percentiles interpolated linearly between
// the two nearest sorted values (position p (n - 1) for the fraction p).
struct Percentiles {
  double min = 0;
  double p0_5 = 0;
  double p5 = 0;
  double p50 = 0;
  double p95 = 0;
  double p99_5 = 0;
  double max = 0;
};

// Circuits of at most this many parts have every corner analysed.
inline constexpr int kMostCornerParts = 12;

struct SpreadFigures {
  int samples = 0;
  Percentiles f_3db_hz;
  Percentiles gain_db_at_cutoff;
  // The parts at their tolerance limits: every combination of them for a
  // circuit of up to kMostCornerParts parts; beyond, the two corners where
  // each part sits at the limit that lowers (raises) the -3 dB point, as
  // its sensitivity at the nominal values says.
  // With a check of each sample (compute_spread()'s `check`), the samples
  // that passed it.
  std::optional<int> checked_passed;
  bool every_corner = true;
  int corners = 0;
  double corner_f_3db_min_hz = 0;
  double corner_f_3db_max_hz = 0;
};

// The uniform draw of the spread: 53 random bits of a 64-bit word as a
// fraction in [0, 1). Written out so that every library gives the same.
double unit_fraction(std::uint64_t word);

// Draws each resistor of the circuit within its value x (1 +- resistor
// tolerance) and each capacitor within its tolerance, by drawn_value() with
// the request's distribution, in the order of the circuit's parts, and
// analyses every sample with `model`. Sample i comes from the block of 1024
// samples it falls in, each block from its own std::mt19937_64 seeded from
// (seed, block), so the figures are the same for any number of threads.
// Throws AnalysisError for a bad request or the first sample (in sample
// order) that cannot be analysed.
// A test of one sample's response, such as a yield's mask: the spread's
// pass counts the samples that meet it, so that a yield over the same
// samples needs no pass of its own.
using SampleCheck = std::function<bool(const AcResponse&)>;

SpreadFigures compute_spread(const Circuit& nominal, const OpAmpModel& model, double cutoff_hz,
                             const SpreadRequest& request, const SampleCheck& check = {});

// The part values of the first `count` samples (at most request.samples)
// that compute_spread draws for the same arguments, in sample order. Throws
// AnalysisError for a bad request.
std::vector<std::vector<double>> spread_sample_values(const Circuit& nominal,
                                                      const SpreadRequest& request, int count);

// The percentiles of `values`, which it sorts.
Percentiles percentiles_of(std::vector<double>& values);

}  // namespace zeld
