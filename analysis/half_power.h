// The -3 dB point of a response: where its power first falls to half its
// pass band's, looking from the pass band towards the stop band, and every
// other frequency where it crosses that level.
//
// One search serves the circuits (AcResponse::f_3db_hz) and the target
// sections a design aims at (sections_f_3db_hz).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include <span>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/level_scan.h"
#include "analysis/root_search.h"
#include "analysis/section.h"
#include "cascade/cascade.h"

namespace zeld {

// 10 log10(2): how far, in dB, the half-power point lies below the pass band.
inline constexpr double kHalfPowerDb = 3.010299956639812;

// Where the -3 dB search looks, in hertz.
inline constexpr double kLowestSearchHz = 1e-6;
inline constexpr double kHighestSearchHz = 1e12;

// The search itself reaches a little beyond, so that a point on the range's
// edge is found.
inline constexpr double kLowestScanHz = kLowestSearchHz / 4;
inline constexpr double kHighestScanHz = kHighestSearchHz * 4;

inline std::string no_half_power_point_text() {
  char text[120];
  std::snprintf(text, sizeof text, "the response has no -3 dB point between %.6g Hz and %.6g Hz",
                kLowestSearchHz, kHighestSearchHz);
  return text;
}

// The ratio's excess over a half on a scale of ln f: ln(2 ratio), above zero
// in the pass band, below zero beyond the point, and nearly straight there.
template <typename PowerRatio>
auto half_power_excess(const PowerRatio& power_ratio) {
  return [&power_ratio](double log_f) {
    const double power = power_ratio(std::exp(log_f));
    return power > 0 ? std::log(2 * power) : -1e300;
  };
}

// A point where the ratio falls to 1/2, found by steps of a factor 2 from
// half (twice) `start_hz` away from the pass band, then refined by Brent's
// method on log f to a relative 1e-9 and better. Where the response is not
// monotone it may be any of the crossings in its last step: the candidate
// half_power_frequency() starts from.
template <typename PowerRatio>
double bracketed_half_power(const PowerRatio& power_ratio, FilterType type, double start_hz) {
  const auto excess = half_power_excess(power_ratio);
  const double lowest = std::log(kLowestScanHz);
  const double highest = std::log(kHighestScanHz);
  // Away from the pass band: up the frequencies for a low-pass.
  const double step = type == FilterType::Lowpass ? std::log(2.0) : -std::log(2.0);
  const auto past_edge = [&](double log_f) { return step > 0 ? log_f >= highest : log_f <= lowest; };
  const auto before_edge = [&](double log_f) { return step > 0 ? log_f <= lowest : log_f >= highest; };
  const auto clamped = [&](double log_f) { return std::fmin(std::fmax(log_f, lowest), highest); };
  const double start = start_hz * (step > 0 ? 0.5 : 2.0);
  double near = clamped(std::log(std::fmin(std::fmax(start, kLowestScanHz), kHighestScanHz)));
  double g_near = excess(near);
  while (!(g_near > 0)) {  // already past it: back towards the pass band
    if (before_edge(near)) throw AnalysisError(no_half_power_point_text());
    near = clamped(near - step);
    g_near = excess(near);
  }
  double far = near;
  double g_far = g_near;
  while (g_far > 0) {
    if (past_edge(far)) throw AnalysisError(no_half_power_point_text());
    near = far;
    g_near = g_far;
    far = clamped(far + step);
    g_far = excess(far);
  }
  // The slope of the excess there is -1 for one real pole and steeper for
  // more, so a residual of 1e-12 leaves ln f off by 1e-12 at most.
  return std::exp(brent_root(excess, near, far, g_near, g_far, 1e-11, 1e-12));
}

// The ratio's excess over a half for the walks: 2 ratio - 1, of the sign of
// half_power_excess() and with the same root, without a logarithm for every
// point.
template <typename PowerRatio>
auto half_power_margin(const PowerRatio& power_ratio) {
  return [&power_ratio](double log_f) { return 2 * power_ratio(std::exp(log_f)) - 1; };
}

// Where a sample's dip or peak within this much of the level (in 2 ratio - 1,
// about 0.45 dB) is looked into between the samples.
inline constexpr double kNearHalfPower = 0.1;

// `power_ratio(f)` is |H(f)|^2 over the pass band's |H|^2, `sections` the
// response's poles. A low-pass's -3 dB point is the lowest frequency where
// the ratio falls through 1/2, a high-pass's the highest where it rises
// through it: a pass band that dips below the level and rises back has its
// point at the first dip. The candidate of bracketed_half_power() is checked
// by a walk from the pass band's side of the poles (level_scan.h) and
// replaced by any crossing nearer the pass band. Throws AnalysisError when no
// such point lies between kLowestSearchHz and kHighestSearchHz.
template <typename PowerRatio>
double half_power_frequency(const PowerRatio& power_ratio, FilterType type,
                            std::span<const Section> sections) {
  const bool low = type == FilterType::Lowpass;
  double start = low ? kHighestSearchHz : kLowestSearchHz;
  for (const Section& section : sections) {
    start = low ? std::fmin(start, section.f0_hz) : std::fmax(start, section.f0_hz);
  }
  const double candidate = bracketed_half_power(power_ratio, type, start);
  const auto excess = half_power_margin(power_ratio);
  const ScanRange range = scan_range(sections, kLowestScanHz, kHighestScanHz);
  // Short of the candidate by more than its refinement's tolerance.
  const double margin = 1e-7;
  double found = std::log(candidate);
  // The walk's points in room kept for the thread: a best fit runs millions.
  thread_local std::vector<double> points;
  if (low) {
    const double to = found - margin;
    if (range.from_log < to) {
      scan_points_into(points, sections, range.from_log, to);
      walk_crossings(excess, points, kNearHalfPower,
                     [&](const LevelCrossing& crossing) {
                       if (!crossing.falling) return true;
                       found = crossing.log_f;
                       return false;
                     });
    }
  } else {
    const double from = found + margin;
    if (from < range.to_log) {
      scan_points_into(points, sections, from, range.to_log);
      walk_crossings(excess, points, kNearHalfPower,
                     [&](const LevelCrossing& crossing) {
                       if (!crossing.falling) found = crossing.log_f;
                       return true;
                     });
    }
  }
  return std::exp(found);
}

// Every crossing of the level 1/2 by `power_ratio` from a sixteenth of the
// lowest pole up to sixteen times the highest (scan_range), in ascending f.
template <typename PowerRatio>
std::vector<LevelCrossing> half_power_crossings(const PowerRatio& power_ratio,
                                                std::span<const Section> sections) {
  const ScanRange range = scan_range(sections, kLowestScanHz, kHighestScanHz);
  std::vector<LevelCrossing> crossings;
  walk_crossings(half_power_margin(power_ratio),
                 scan_points(sections, range.from_log, range.to_log), kNearHalfPower,
                 [&](const LevelCrossing& crossing) {
                   crossings.push_back(crossing);
                   return true;
                 });
  return crossings;
}

}  // namespace zeld
