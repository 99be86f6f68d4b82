#include "plot/response_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zeld {
namespace {

bool is_palette_colour(int colour) {
  return colour >= 0 && colour <= 15;
}

void check_values(const std::vector<double>& values, std::size_t count, const std::string& what,
                  bool may_be_empty) {
  if (may_be_empty && values.empty()) return;
  if (values.size() != count) {
    throw PlotError(what + " has " + std::to_string(values.size()) + " values for " +
                    std::to_string(count) + " frequencies");
  }
  for (double value : values) {
    if (!std::isfinite(value)) throw PlotError(what + " has a value that is not finite");
  }
}

void check_colour(int colour, const std::string& what) {
  if (!is_palette_colour(colour)) {
    throw PlotError(what + " has colour " + std::to_string(colour) + ", not a palette index 0..15");
  }
}

void check_frequency_axis(const ResponsePlot& plot) {
  if (!(plot.low_hz > 0 && std::isfinite(plot.high_hz) && plot.low_hz < plot.high_hz)) {
    throw PlotError("the frequency axis needs 0 < low < high");
  }
  const auto& f = plot.frequencies_hz;
  if (f.size() < 2) throw PlotError("a response needs at least two frequencies");
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (!(f[i] > 0 && std::isfinite(f[i])) || (i > 0 && !(f[i] > f[i - 1]))) {
      throw PlotError("the frequencies must be positive and ascending");
    }
  }
}

// The largest magnitude of everything plotted, and the smallest.
std::pair<double, double> magnitude_extent(const ResponsePlot& plot) {
  double top = plot.level_db;
  double bottom = plot.level_db;
  auto take = [&](const std::vector<double>& values) {
    for (double value : values) {
      top = std::max(top, value);
      bottom = std::min(bottom, value);
    }
  };
  for (const auto& curve : plot.curves) take(curve.magnitude_db);
  if (plot.band) {
    take(plot.band->low_db);
    take(plot.band->high_db);
  }
  return {top, bottom};
}

}  // namespace

void check_plot(const ResponsePlot& plot) {
  check_frequency_axis(plot);
  const std::size_t count = plot.frequencies_hz.size();
  if (plot.curves.empty() && !plot.band) throw PlotError("nothing to plot");
  for (const auto& curve : plot.curves) {
    check_values(curve.magnitude_db, count, "curve \"" + curve.name + "\" magnitude", false);
    check_values(curve.phase_deg, count, "curve \"" + curve.name + "\" phase", true);
    check_colour(curve.colour, "curve \"" + curve.name + "\"");
  }
  if (plot.band) {
    check_values(plot.band->low_db, count, "the band's low edge", false);
    check_values(plot.band->high_db, count, "the band's high edge", false);
    check_colour(plot.band->colour, "the band");
  }
  if (!std::isfinite(plot.level_db)) throw PlotError("the level is not finite");
  if (plot.cutoff_hz && !(*plot.cutoff_hz > 0 && std::isfinite(*plot.cutoff_hz))) {
    throw PlotError("the cutoff frequency must be positive");
  }
  check_colour(plot.level_colour, "the level");
  check_colour(plot.marker_colour, "the marker");
}

std::vector<double> log_spaced_frequencies(double low_hz, double high_hz, int count) {
  std::vector<double> frequencies;
  if (count < 2) return frequencies;
  const double low = std::log10(low_hz);
  const double span = std::log10(high_hz) - low;
  for (int i = 0; i < count; ++i) {
    frequencies.push_back(std::pow(10.0, low + span * i / (count - 1)));
  }
  frequencies.back() = high_hz;
  return frequencies;
}

std::vector<double> decade_ticks(double low_hz, double high_hz) {
  std::vector<double> ticks;
  // A small allowance keeps a decade that rounding put just outside.
  const int first = static_cast<int>(std::ceil(std::log10(low_hz) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log10(high_hz) + 1e-9));
  for (int exponent = first; exponent <= last; ++exponent)
    ticks.push_back(std::pow(10.0, exponent));
  return ticks;
}

std::string frequency_label(double hz, int digits) {
  struct Unit {
    double scale;
    const char* name;
  };
  static constexpr std::array<Unit, 4> kUnits = {
      {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}, {1, "Hz"}}};
  Unit unit = kUnits.back();
  for (const Unit& candidate : kUnits) {
    // The unit is chosen on the value as it will be shown, so that 999.9 Hz
    // shown with three digits reads "1 kHz" and not "1e+03 Hz".
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, "%.*g", digits, hz);
    if (std::strtod(rounded, nullptr) >= candidate.scale) {
      unit = candidate;
      break;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, hz / unit.scale);
  return std::string(text) + ' ' + unit.name;
}

std::vector<double> DecibelScale::ticks() const {
  std::vector<double> ticks;
  for (double value = top_db; value >= bottom_db - 1e-9; value -= step_db) ticks.push_back(value);
  return ticks;
}

double lowest_magnitude_db(const ResponsePlot& plot) {
  return magnitude_extent(plot).second;
}

DecibelScale decibel_scale(const ResponsePlot& plot, int max_ticks, double deepest_db) {
  const double kDeepest = deepest_db;
  const auto [largest, smallest] = magnitude_extent(plot);
  static constexpr std::array<double, 5> kSteps = {5, 10, 20, 50, 100};
  DecibelScale scale;
  for (double step : kSteps) {
    scale.step_db = step;
    // A peak of a hundredth of a step above a tick (a Q a little above
    // 0.7071 lifts the pass band a few thousandths of a dB over 0 dB) keeps
    // that tick as the top: it would only add an empty step.
    scale.top_db = step * std::ceil(largest / step - 0.01);
    scale.bottom_db = step * std::floor(std::max(smallest, scale.top_db - kDeepest) / step);
    if (scale.bottom_db >= scale.top_db) scale.bottom_db = scale.top_db - step;
    const int ticks = static_cast<int>(std::lround((scale.top_db - scale.bottom_db) / step)) + 1;
    if (ticks <= std::max(max_ticks, 2)) break;
  }
  return scale;
}

PhaseScale phase_scale(double low_deg, double high_deg) {
  low_deg = std::min(low_deg, 0.0);
  high_deg = std::max(high_deg, 0.0);
  PhaseScale scale;
  double step = 45;
  while ((std::ceil(high_deg / step) - std::floor(low_deg / step)) > 6) step *= 2;
  scale.step_deg = step;
  scale.bottom_deg = step * std::floor(low_deg / step);
  scale.top_deg = std::max(step * std::ceil(high_deg / step), scale.bottom_deg + step);
  return scale;
}

TitleLines title_lines(const std::string& title, double room) {
  TitleLines lines;
  if (static_cast<double>(title.size()) <= room) {
    lines.first = title;
    return lines;
  }
  const std::size_t middle = title.size() / 2;
  const auto from_middle = [middle](std::size_t at) {
    return at > middle ? at - middle : middle - at;
  };
  std::size_t split = std::string::npos;
  for (std::size_t at = title.find(", "); at != std::string::npos; at = title.find(", ", at + 1)) {
    if (split == std::string::npos || from_middle(at) < from_middle(split)) split = at;
  }
  lines.first = split == std::string::npos ? title : title.substr(0, split + 1);
  if (split != std::string::npos) lines.second = title.substr(split + 2);
  const double longest = static_cast<double>(std::max(lines.first.size(), lines.second.size()));
  lines.scale = std::min(1.0, room / longest);
  return lines;
}

std::optional<double> value_at(const std::vector<double>& frequencies_hz,
                               const std::vector<double>& values, double hz) {
  if (values.size() != frequencies_hz.size() || values.empty()) return std::nullopt;
  if (hz < frequencies_hz.front() || hz > frequencies_hz.back()) return std::nullopt;
  const auto upper = std::lower_bound(frequencies_hz.begin(), frequencies_hz.end(), hz);
  const auto i = static_cast<std::size_t>(upper - frequencies_hz.begin());
  if (i == 0) return values.front();
  const double x0 = std::log10(frequencies_hz[i - 1]);
  const double x1 = std::log10(frequencies_hz[i]);
  const double t = (std::log10(hz) - x0) / (x1 - x0);
  return values[i - 1] + t * (values[i] - values[i - 1]);
}

}  // namespace zeld
