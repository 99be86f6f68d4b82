#include "tolerance/yield_mask.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <random>
#include <thread>

#include "analysis/analysis_error.h"
#include "analysis/level_scan.h"
#include "tolerance/yield_sampling.h"

namespace zeld {
namespace {

std::optional<double> number_of(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Within this factor of a limit (about 0.4 dB), a sample's peak or trough is
// looked into between the points.
constexpr double kNearLimit = 1.1;

// Calls `check(power)` at the band's end `first_hz` (where an all-pole
// response comes nearest its limit, so most failures show at once), then at
// the points of a walk over the band dense enough for the response's poles
// (level_scan.h), and at every peak and trough of the walk that comes near
// `floor` or `ceiling`, refined between its points.
template <typename Check>
bool holds_over(const AcResponse& response, double from_hz, double to_hz, double first_hz,
                double floor, double ceiling, Check check) {
  const auto power_at = [&](double log_f) { return std::norm(response.transfer(std::exp(log_f))); };
  if (!check(std::norm(response.transfer(first_hz)))) return false;
  const std::vector<double> points =
      scan_points(response.sections(), std::log(from_hz), std::log(to_hz));
  std::vector<double> power(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    power[i] = power_at(points[i]);
    if (!check(power[i])) return false;
  }
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const bool peak = power[i] >= power[i - 1] && power[i] > power[i + 1];
    const bool trough = power[i] <= power[i - 1] && power[i] < power[i + 1];
    if (peak && ceiling > 0 && power[i] * kNearLimit > ceiling) {
      const auto negated = [&](double u) { return -power_at(u); };
      if (!check(-lowest_point(negated, points[i - 1], points[i + 1]).second)) return false;
    } else if (trough && floor > 0 && power[i] < floor * kNearLimit) {
      if (!check(lowest_point(power_at, points[i - 1], points[i + 1]).second)) return false;
    }
  }
  return true;
}

}  // namespace

MaskLimit mask_limit_of(const std::string& text, const char* option) {
  const auto colon = text.find(':');
  const auto hz = colon == std::string::npos ? std::nullopt : number_of(text.substr(0, colon));
  const auto db = colon == std::string::npos ? std::nullopt : number_of(text.substr(colon + 1));
  if (!hz || !db || !(*hz > 0) || !(*db > 0)) {
    throw AnalysisError(std::string(option) +
                        " takes HZ:DB, a frequency and a level in dB, both above zero, not \"" +
                        text + "\"");
  }
  return {*hz, *db};
}

void check_mask(const Mask& mask, double cutoff_hz) {
  if (!mask.pass && !mask.stop) {
    throw AnalysisError("a yield needs a mask: --pass HZ:DB, --stop HZ:DB or both");
  }
  if (!mask.pass) return;
  const bool low = mask.type == FilterType::Lowpass;
  if (low ? !(mask.pass->hz > cutoff_hz / 100) : !(mask.pass->hz < cutoff_hz * 100)) {
    throw AnalysisError(low ? "--pass HZ must lie above a hundredth of the cutoff"
                            : "--pass HZ must lie below a hundred times the cutoff");
  }
}

bool meets_mask(const AcResponse& response, const Mask& mask, double cutoff_hz) {
  // Power ratios against the passband's, so that no point needs a logarithm.
  const double passband = response.passband_gain();
  const double reference = passband * passband;
  const bool low = mask.type == FilterType::Lowpass;
  if (mask.pass) {
    const double from = low ? cutoff_hz / 100 : mask.pass->hz;
    const double to = low ? mask.pass->hz : cutoff_hz * 100;
    const double floor = reference * std::pow(10.0, -mask.pass->db / 10);
    const double ceiling = reference * std::pow(10.0, mask.pass->db / 10);
    if (!holds_over(response, from, to, mask.pass->hz, floor, ceiling, [&](double power) {
          return power >= floor && power <= ceiling;
        })) {
      return false;
    }
  }
  if (mask.stop) {
    const double from = low ? mask.stop->hz : mask.stop->hz / 100;
    const double to = low ? mask.stop->hz * 100 : mask.stop->hz;
    const double ceiling = reference * std::pow(10.0, -mask.stop->db / 10);
    if (!holds_over(response, from, to, mask.stop->hz, 0, ceiling,
                    [&](double power) { return power <= ceiling; })) {
      return false;
    }
  }
  return true;
}

YieldFigures wilson_yield(int passed, int samples) {
  YieldFigures figures;
  figures.samples = samples;
  figures.passed = passed;
  if (samples <= 0) return figures;
  constexpr double z = 1.959963984540054;  // the normal distribution's 97.5 % quantile
  const double n = samples;
  const double p = passed / n;
  const double z2 = z * z;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  figures.fraction = p;
  figures.ci95_low = std::fmax(0.0, centre - half);
  figures.ci95_high = std::fmin(1.0, centre + half);
  return figures;
}

std::vector<double> class_tolerances(const Circuit& circuit, double resistor_pct,
                                     double capacitor_pct) {
  std::vector<double> tolerances;
  for (const CircuitPart& part : circuit.parts) {
    tolerances.push_back(part.kind == PartKind::Resistor ? resistor_pct : capacitor_pct);
  }
  return tolerances;
}

YieldFigures compute_yield(const Circuit& circuit, const OpAmpModel& model, double cutoff_hz,
                           const Mask& mask, const YieldRequest& request) {
  check_mask(mask, cutoff_hz);
  const SampleDeviations deviations(circuit, request);
  const int passed = deviations.count_passing(circuit, model, cutoff_hz, mask,
                                              request.tolerance_pct, request.threads);
  return wilson_yield(passed, request.samples);
}

}  // namespace zeld
