#include <cmath>
#include <cstdio>

#include "analysis/analysis_error.h"
#include "analysis/level_scan.h"
#include "analysis/passband.h"
#include "analysis/response.h"

namespace zeld {
namespace {

// The dip past the -3 dB point `f_3db_hz`, if the response rises back above
// the level: a low-pass's first rising crossing above it, a high-pass's last
// falling one below it.
std::optional<Figures::Dip> passband_dip(const AcResponse& response, double f_3db_hz) {
  const bool low = response.type() == FilterType::Lowpass;
  const double at = std::log(f_3db_hz);
  std::optional<double> back;
  for (const LevelCrossing& crossing : response.half_power_crossings()) {
    if (low && !crossing.falling && crossing.log_f > at + 1e-7) {
      back = crossing.log_f;
      break;
    }
    if (!low && crossing.falling && crossing.log_f < at - 1e-7) back = crossing.log_f;
  }
  if (!back) return std::nullopt;
  const double from = std::fmin(at, *back);
  const double to = std::fmax(at, *back);
  const std::vector<double> points = scan_points(response.sections(), from, to);
  const auto gain_at = [&](double log_f) { return response.gain_db(std::exp(log_f)); };
  std::size_t lowest = 0;
  double lowest_db = gain_at(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double g = gain_at(points[i]);
    if (g < lowest_db) {
      lowest_db = g;
      lowest = i;
    }
  }
  const auto [lowest_log, refined_db] =
      lowest_point(gain_at, points[lowest == 0 ? 0 : lowest - 1],
                   points[std::min(lowest + 1, points.size() - 1)]);
  Figures::Dip dip;
  dip.from_hz = std::exp(from);
  dip.to_hz = std::exp(to);
  dip.lowest_hz = std::exp(lowest_log);
  dip.lowest_db = refined_db - 20 * std::log10(response.passband_gain());
  return dip;
}

}  // namespace

Figures compute_figures(const AcResponse& response, double cutoff_hz,
                        std::optional<double> ripple_db) {
  if (!(std::isfinite(cutoff_hz) && cutoff_hz > 0)) {
    char text[100];
    std::snprintf(text, sizeof text, "the cutoff must be a positive finite frequency, got %.6g Hz",
                  cutoff_hz);
    throw AnalysisError(text);
  }
  Figures figures;
  figures.type = response.type();
  figures.cutoff_hz = cutoff_hz;
  figures.passband_gain_db = 20 * std::log10(response.passband_gain());
  figures.f_3db_hz = response.f_3db_hz();
  figures.deviation_pct = (figures.f_3db_hz - cutoff_hz) / cutoff_hz * 100;
  for (const double multiple : {2.0, 10.0, 100.0}) {
    if (figures.type == FilterType::Lowpass) {
      figures.stopband.push_back({multiple, response.gain_db(multiple * cutoff_hz)});
    } else {
      figures.stopband.push_back({1 / multiple, response.gain_db(cutoff_hz / multiple)});
    }
  }
  if (response.model().is_ideal()) {
    figures.sections = response.sections();
  } else {
    for (const auto& stage : response.natural_sections()) {
      for (const Section& section : stage) {
        if (section.f0_hz <= kSectionsUpToCutoffs * cutoff_hz) figures.sections.push_back(section);
      }
    }
  }
  figures.dip = passband_dip(response, figures.f_3db_hz);
  if (ripple_db) {
    const PassbandRipple ripple = passband_ripple(response, figures.f_3db_hz, *ripple_db);
    figures.passband_edge_hz = ripple.edge_hz;
    // One pole makes no ripple: its cutoff is where it is the ripple's depth
    // down, and that is all the band says.
    int poles = 0;
    for (const Section& section : response.sections()) {
      poles += section.kind == SectionKind::Pair ? 2 : 1;
    }
    if (poles > 1) figures.ripple_db = ripple.ripple_db;
    // A rippling response's cutoff is its passband edge.
    figures.deviation_pct = (ripple.edge_hz - cutoff_hz) / cutoff_hz * 100;
  }
  return figures;
}

Figures circuit_figures(const Cascade& cascade, ValueSet set, const OpAmpModel& model) {
  const AcResponse response(make_circuit(cascade, set), model);
  return compute_figures(response, cascade.cutoff_hz, cascade.ripple_db);
}

}  // namespace zeld
