// A frequency response ready to be plotted: the curves to draw over a
// logarithmic frequency axis, an optional band of spread, the -3 dB level and
// the frequency at which the response crosses it. The terminal plot and the
// plot files both draw from this model and from the scales worked out here.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeld {

// One response over the plot's frequencies.
struct ResponseCurve {
  std::string name;
  int colour = 15;                   // VGA palette index, 0..15
  std::vector<double> magnitude_db;  // one per frequency
  std::vector<double> phase_deg;     // one per frequency, or empty for no phase
  bool dashed = false;               // drawn dashed over the others (a reference curve)
};

// The spread of the magnitude: between the 5 % and the 95 % point at each
// frequency.
struct ResponseBand {
  std::string name = "5-95 %";
  int colour = 7;
  std::vector<double> low_db;
  std::vector<double> high_db;
};

struct ResponsePlot {
  double low_hz = 10;                  // the frequency axis runs from low_hz to high_hz
  double high_hz = 1e5;                // on a logarithmic scale
  std::vector<double> frequencies_hz;  // ascending, shared by curves and band
  std::vector<ResponseCurve> curves;
  std::optional<ResponseBand> band;
  double level_db = -3;                // the level the cutoff is read at
  std::optional<double> cutoff_hz;     // where the response crosses it
  std::optional<double> requested_hz;  // the cutoff asked for, marked beside it
  int level_colour = 14;               // the level's and the marker's colours
  int marker_colour = 12;
  std::string title;
};

// A model that cannot be drawn: an empty or reversed frequency axis, values
// whose count differs from the frequencies', a colour outside the palette.
struct PlotError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Throws PlotError naming what is wrong with the model.
void check_plot(const ResponsePlot& plot);

// `count` frequencies spaced evenly on a logarithmic scale from low to high.
std::vector<double> log_spaced_frequencies(double low_hz, double high_hz, int count);

// The powers of ten within [low_hz, high_hz].
std::vector<double> decade_ticks(double low_hz, double high_hz);

// A frequency for an axis or a legend, with the unit that keeps its number
// between 1 and 999: "10 Hz", "1 kHz", "2.2 kHz", "1 MHz". `digits` is the
// number of significant digits at most; trailing zeros are dropped.
std::string frequency_label(double hz, int digits = 3);

// The magnitude axis: from bottom_db to top_db, labelled every step_db.
struct DecibelScale {
  double bottom_db = -60;
  double top_db = 0;
  double step_db = 10;
  std::vector<double> ticks() const;  // from the top down
};

// A scale that holds every magnitude of the curves and the band (and the
// level), in steps of 5, 10, 20, 50 or 100 dB with at most `max_ticks` ticks.
// The bottom never lies more than `deepest_db` below the top: a stop band
// that falls further is cut off there.
DecibelScale decibel_scale(const ResponsePlot& plot, int max_ticks, double deepest_db = 100);

// The phase axis of phases from `low_deg` to `high_deg`: ticks a whole 45
// or 90 degrees apart (or a multiple of 180 for a long phase), at most six
// steps.
struct PhaseScale {
  double bottom_deg = 0;
  double top_deg = 45;
  double step_deg = 45;
};
PhaseScale phase_scale(double low_deg, double high_deg);

// A title set within `room` characters: as it is where it fits, else in two
// lines broken after the comma nearest its middle, at `scale` (at most 1) of
// the text's size so that the longer line fits too.
struct TitleLines {
  std::string first;
  std::string second;  // empty for one line
  double scale = 1;
};
TitleLines title_lines(const std::string& title, double room);

// The lowest magnitude of the curves and the band.
double lowest_magnitude_db(const ResponsePlot& plot);

// The value of `values` (one per frequency) at `hz`, interpolated linearly
// in log frequency; nullopt outside the frequencies.
std::optional<double> value_at(const std::vector<double>& frequencies_hz,
                               const std::vector<double>& values, double hz);

}  // namespace zeld
