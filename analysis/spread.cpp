#include "analysis/spread.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "analysis/analysis_error.h"
#include "analysis/shared_jobs.h"

namespace zeld {
namespace {

constexpr int kBlockSamples = kSpreadBlockSamples;

double varied(double nominal, double tolerance_pct, double fraction) {
  return drawn_value(nominal, tolerance_pct, 2 * fraction - 1);
}

double tolerance_of(const CircuitPart& part, const SpreadRequest& request) {
  return part.kind == PartKind::Resistor ? request.resistor_tolerance_pct
                                         : request.capacitor_tolerance_pct;
}

// One sample: each part in turn within its tolerance.
void draw_values(const Circuit& nominal, const SpreadRequest& request, std::mt19937_64& engine,
                 std::vector<double>& values) {
  values.resize(nominal.parts.size());
  for (std::size_t i = 0; i < nominal.parts.size(); ++i) {
    values[i] = drawn_value(nominal.values[i], tolerance_of(nominal.parts[i], request),
                            unit_deviation(engine(), request.distribution));
  }
}

struct SampleFigures {
  double f_3db_hz;
  double gain_db_at_cutoff;
};

// The figures of the samples of one block.
void draw_block(const Circuit& nominal, const SpreadRequest& request, double cutoff_hz,
                AcResponse& response, int block, std::vector<SampleFigures>& figures,
                const SampleCheck& check, std::vector<char>& passed) {
  std::vector<double> values;
  draw_spread_block(request.seed, block, request.samples, [&](std::mt19937_64& engine, int i) {
    draw_values(nominal, request, engine, values);
    response.set_values(values);
    figures[i] = {response.f_3db_hz(), response.gain_db(cutoff_hz)};
    if (check) passed[i] = check(response) ? 1 : 0;
  });
}

void check_request(const SpreadRequest& request) {
  if (request.samples < 1) throw AnalysisError("a spread needs at least one sample");
  for (const double pct : {request.resistor_tolerance_pct, request.capacitor_tolerance_pct}) {
    if (!(pct >= 0 && pct < 100)) {
      throw AnalysisError("a tolerance must lie between 0 and 100 per cent");
    }
  }
  if (request.threads < 0) throw AnalysisError("the number of threads cannot be negative");
}

double interpolated(const std::vector<double>& sorted, double fraction) {
  const double position = fraction * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double weight = position - static_cast<double>(below);
  return sorted[below] + weight * (sorted[above] - sorted[below]);
}

// Lowest and highest -3 dB point over the corners of the parts.
void corner_range(const Circuit& nominal, const OpAmpModel& model, const SpreadRequest& request,
                  SpreadFigures& spread) {
  const auto parts = static_cast<int>(nominal.parts.size());
  AcResponse response(nominal, model);
  const auto corner_value = [&](int part, bool high) {
    return varied(nominal.values[part], tolerance_of(nominal.parts[part], request),
                  high ? 1.0 : 0.0);
  };
  spread.corner_f_3db_min_hz = INFINITY;
  spread.corner_f_3db_max_hz = -INFINITY;
  const auto take = [&](const std::vector<double>& values) {
    response.set_values(values);
    const double f = response.f_3db_hz();
    spread.corner_f_3db_min_hz = std::fmin(spread.corner_f_3db_min_hz, f);
    spread.corner_f_3db_max_hz = std::fmax(spread.corner_f_3db_max_hz, f);
  };
  std::vector<double> values = nominal.values;
  spread.every_corner = parts <= kMostCornerParts;
  if (spread.every_corner) {
    spread.corners = 1 << parts;
    for (int corner = 0; corner < spread.corners; ++corner) {
      for (int bit = 0; bit < parts; ++bit) values[bit] = corner_value(bit, (corner >> bit) & 1);
      take(values);
    }
    return;
  }
  // Each part's sensitivity by a step of a part per million up.
  const double f_nominal = response.f_3db_hz();
  std::vector<bool> raises(parts);
  for (int part = 0; part < parts; ++part) {
    values[part] = nominal.values[part] * (1 + 1e-6);
    response.set_values(values);
    raises[part] = response.f_3db_hz() > f_nominal;
    values[part] = nominal.values[part];
  }
  spread.corners = 2;
  for (const bool up : {false, true}) {
    for (int part = 0; part < parts; ++part) values[part] = corner_value(part, raises[part] == up);
    take(values);
  }
}

}  // namespace

std::vector<std::vector<double>> spread_sample_values(const Circuit& nominal,
                                                      const SpreadRequest& request, int count) {
  check_request(request);
  std::vector<std::vector<double>> samples;
  const int wanted = std::min(count, request.samples);
  samples.reserve(static_cast<std::size_t>(std::max(wanted, 0)));
  for (int block = 0; block * kBlockSamples < wanted; ++block) {
    draw_spread_block(request.seed, block, wanted, [&](std::mt19937_64& engine, int) {
      draw_values(nominal, request, engine, samples.emplace_back());
    });
  }
  return samples;
}

double unit_fraction(std::uint64_t word) {
  return static_cast<double>(word >> 11) * 0x1.0p-53;
}

std::uint64_t spread_block_seed(std::uint64_t seed, int block) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(block) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double normal_quantile(double p) {
  // Acklam's rational approximation (relative error 1.15e-9), then one step
  // of Halley's method on the exact distribution function.
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double low = 0.02425;
  double x;
  if (p < low || p > 1 - low) {
    const double q = std::sqrt(-2 * std::log(p < low ? p : 1 - p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    if (p > 1 - low) x = -x;
  } else {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
  const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

double unit_deviation(std::uint64_t word, Distribution distribution) {
  const double fraction = unit_fraction(word);
  if (distribution == Distribution::Uniform) return 2 * fraction - 1;
  return normal_quantile(fraction + 0x1.0p-54) / 3;
}

Percentiles percentiles_of(std::vector<double>& values) {
  if (values.empty()) throw AnalysisError("no values to take percentiles of");
  std::sort(values.begin(), values.end());
  return {values.front(),
          interpolated(values, 0.005),
          interpolated(values, 0.05),
          interpolated(values, 0.5),
          interpolated(values, 0.95),
          interpolated(values, 0.995),
          values.back()};
}

SpreadFigures compute_spread(const Circuit& nominal, const OpAmpModel& model, double cutoff_hz,
                             const SpreadRequest& request, const SampleCheck& check) {
  check_request(request);
  std::vector<SampleFigures> figures(request.samples);
  std::vector<char> passed(check ? request.samples : 0, 0);
  const int blocks = (request.samples + kBlockSamples - 1) / kBlockSamples;
  share_jobs(
      blocks, request.threads, [&] { return AcResponse(nominal, model); },
      [&](AcResponse& response, int block) {
        draw_block(nominal, request, cutoff_hz, response, block, figures, check, passed);
      });

  SpreadFigures spread;
  spread.samples = request.samples;
  if (check) spread.checked_passed = static_cast<int>(std::count(passed.begin(), passed.end(), 1));
  std::vector<double> column(request.samples);
  for (int i = 0; i < request.samples; ++i) column[i] = figures[i].f_3db_hz;
  spread.f_3db_hz = percentiles_of(column);
  for (int i = 0; i < request.samples; ++i) column[i] = figures[i].gain_db_at_cutoff;
  spread.gain_db_at_cutoff = percentiles_of(column);
  corner_range(nominal, model, request, spread);
  return spread;
}

}  // namespace zeld
