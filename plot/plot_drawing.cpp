// The plot module's drawing: the response drawn by PLplot through its Cairo
// driver. PLplot owns the axes, the ticks, the grid and the legend; this
// file only says what goes where.
//
// PLplot ends the process on an error it cannot go on from, unless its exit
// handler never returns; the handler here jumps back to draw_response. So
// that the jump skips no destructor, everything the drawing needs is
// prepared beforehand, and the drawing itself holds nothing but plain values.
#include "plot/plot_drawing.h"

#include <plplot/plplot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "plot/plot_file_layout.h"
#include "plot/plot_legend.h"

namespace zeld {
namespace {

// The plot's colour map: the page, then the sixteen palette colours (as
// they show on the page), the band's translucent fill, the grid, and the
// ink of the axes and the text.
constexpr int kPage = 0;
constexpr int kFirstPaletteColour = 1;
constexpr int kBandFill = 17;
constexpr int kGridColour = 18;
constexpr int kInk = 19;
constexpr int kColourCount = 20;

// How far below its top the file's magnitude axis may reach.
constexpr double kDeepestFileDb = 80;

// The light palette colours that vanish on white are drawn as their darker
// partners: light green, light cyan, yellow and white. On black every one
// shows as it is.
constexpr std::array<int, 16> kOnWhitePage = {0, 1, 2, 3, 4, 5, 6, 8, 8, 9, 2, 3, 12, 13, 6, 0};

int palette_entry(int vga, bool dark_page) {
  return kFirstPaletteColour + (dark_page ? vga & 15 : kOnWhitePage[vga & 15]);
}

// Everything a panel needs, in the forms PLplot takes.
struct Line {
  std::vector<double> x;  // log10 of the frequency
  std::vector<double> y;
  int colour = kInk;
  int style = 1;  // PLplot's line styles: 1 solid, 2 and up dashed
  double width = 2;
};

struct LegendRow {
  int options = 0;
  int line_colour = kInk;
  int line_style = 1;
  double line_width = 2;
  int box_colour = kBandFill;
  std::string text;
};

struct Drawing {
  double x_low = 0, x_high = 0;  // log10 of the axis' ends
  double db_bottom = 0, db_top = 0, db_step = 0;
  double phase_bottom = 0, phase_top = 0, phase_step = 0;
  bool has_phase = false;
  std::vector<double> band_x, band_y;  // the band as one closed polygon
  std::vector<Line> magnitude, phase;
  std::vector<LegendRow> legend;
  std::vector<const char*> legend_text;
  std::vector<int> legend_options, line_colours, line_styles, box_colours, box_patterns,
      text_colours, symbol_colours, symbol_numbers;
  std::vector<double> line_widths, box_scales, box_line_widths, symbol_scales;
  std::vector<const char*> symbols;
  double marker_x = 0;
  bool has_marker = false;
  double requested_x = 0;
  bool has_requested = false;
  int requested_colour = kInk;
  std::string clip_text;  // where the stop band falls below the scale
  double level_db = 0;
  int marker_colour = kInk;
  std::string marker_text, title;
  bool legend_right = false;
  double dots_per_inch = 90;
};

// PLplot reads '#' as the start of an escape; a name shows it as written.
std::string escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out += ch;
    if (ch == '#') out += '#';
  }
  return out;
}

std::vector<double> log_frequencies(const ResponsePlot& plot) {
  std::vector<double> x;
  for (double hz : plot.frequencies_hz) x.push_back(std::log10(hz));
  return x;
}

void prepare_band(const ResponsePlot& plot, const std::vector<double>& x, Drawing& drawing) {
  if (!plot.band) return;
  drawing.band_x = x;
  drawing.band_y = plot.band->high_db;
  for (std::size_t i = x.size(); i-- > 0;) {
    drawing.band_x.push_back(x[i]);
    drawing.band_y.push_back(plot.band->low_db[i]);
  }
  drawing.legend.push_back({PL_LEGEND_COLOR_BOX, kInk, 1, 1, kBandFill, escaped(plot.band->name)});
}

void prepare_phase_scale(const ResponsePlot& plot, Drawing& drawing) {
  double low = 0, high = 0;
  for (const auto& curve : plot.curves) {
    for (double deg : curve.phase_deg) {
      low = std::min(low, deg);
      high = std::max(high, deg);
    }
  }
  const PhaseScale scale = phase_scale(low, high);
  drawing.phase_bottom = scale.bottom_deg;
  drawing.phase_top = scale.top_deg;
  drawing.phase_step = scale.step_deg;
}

void prepare_legend_arrays(Drawing& drawing) {
  for (const auto& row : drawing.legend) {
    drawing.legend_text.push_back(row.text.c_str());
    drawing.legend_options.push_back(row.options);
    drawing.line_colours.push_back(row.line_colour);
    drawing.line_styles.push_back(row.line_style);
    drawing.line_widths.push_back(row.line_width);
    drawing.box_colours.push_back(row.box_colour);
    drawing.box_patterns.push_back(0);
    drawing.box_scales.push_back(0.8);
    drawing.box_line_widths.push_back(1);
    drawing.text_colours.push_back(kInk);
    drawing.symbol_colours.push_back(kInk);
    drawing.symbol_numbers.push_back(0);
    drawing.symbol_scales.push_back(1);
    drawing.symbols.push_back("");
  }
}

Drawing prepare(const ResponsePlot& plot, int height, bool dark_page) {
  Drawing drawing;
  const auto x = log_frequencies(plot);
  drawing.x_low = std::log10(plot.low_hz);
  drawing.x_high = std::log10(plot.high_hz);
  // The scale reaches the lowest gain shown, to the depth of a few decades
  // of a steep stop band; below that the clip is said on the plot.
  const DecibelScale scale = decibel_scale(plot, 10, kDeepestFileDb);
  drawing.db_bottom = scale.bottom_db;
  drawing.db_top = scale.top_db;
  drawing.db_step = scale.step_db;
  if (lowest_magnitude_db(plot) < scale.bottom_db) {
    drawing.clip_text = "clipped below " + decibels(scale.bottom_db) + " dB";
  }
  prepare_band(plot, x, drawing);
  // Dashed curves (the reference) go over the solid ones, so that both show
  // where they coincide; the legend keeps the curves' order.
  for (const bool dashed : {false, true}) {
    for (const auto& curve : plot.curves) {
      if (curve.dashed != dashed) continue;
      const int colour = palette_entry(curve.colour, dark_page);
      const int style = dashed ? 2 : 1;
      const double width = dashed ? 1.5 : 2.5;
      drawing.magnitude.push_back({x, curve.magnitude_db, colour, style, width});
      if (!curve.phase_deg.empty()) {
        drawing.phase.push_back({x, curve.phase_deg, colour, style, width});
      }
    }
  }
  for (const auto& curve : plot.curves) {
    const int colour = palette_entry(curve.colour, dark_page);
    drawing.legend.push_back({PL_LEGEND_LINE, colour, curve.dashed ? 2 : 1,
                              curve.dashed ? 1.5 : 2.5, kBandFill, escaped(curve.name)});
  }
  drawing.has_phase = !drawing.phase.empty();
  if (drawing.has_phase) prepare_phase_scale(plot, drawing);
  const std::string level = decibels(plot.level_db) + " dB";
  const int level_colour = palette_entry(plot.level_colour, dark_page);
  drawing.magnitude.push_back(
      {{drawing.x_low, drawing.x_high}, {plot.level_db, plot.level_db}, level_colour, 2, 1.5});
  drawing.legend.push_back({PL_LEGEND_LINE, level_colour, 2, 1.5, kBandFill, level});
  drawing.level_db = plot.level_db;
  if (plot.cutoff_hz) {
    drawing.has_marker = true;
    drawing.marker_x = std::log10(*plot.cutoff_hz);
    drawing.marker_colour = palette_entry(plot.marker_colour, dark_page);
    drawing.marker_text = level + " at " + frequency_label(*plot.cutoff_hz);
    drawing.legend.push_back(
        {PL_LEGEND_LINE, drawing.marker_colour, 3, 1.5, kBandFill, drawing.marker_text});
  }
  if (plot.requested_hz) {
    drawing.has_requested = true;
    drawing.requested_x = std::log10(*plot.requested_hz);
    drawing.requested_colour = kInk;
    drawing.legend.push_back({PL_LEGEND_LINE, kInk, 5, 1.5, kBandFill,
                              "requested " + frequency_label(*plot.requested_hz, 6)});
  }
  drawing.title = escaped(plot.title);
  // The legend where the curves leave room: the bottom left under a
  // low-pass's pass band, the bottom right under a high-pass's.
  if (!plot.curves.empty() && plot.curves.front().magnitude_db.size() > 1) {
    const auto& db = plot.curves.front().magnitude_db;
    drawing.legend_right = db.front() < db.back();
  }
  prepare_legend_arrays(drawing);
  // Text keeps its size against the page: PLplot sizes text in millimetres,
  // so the page's resolution grows with its height.
  drawing.dots_per_inch = 76.0 * height / 800.0;
  return drawing;
}

// The decade labels with units: "100 Hz", "1 kHz".
void label_axis(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer) {
  std::string text;
  if (axis == PL_X_AXIS) {
    text = frequency_label(std::pow(10.0, value));
  } else {
    text = decibels(value);
  }
  std::snprintf(label, static_cast<std::size_t>(length), "%s", text.c_str());
}

void set_colour(int entry, std::uint32_t rgb) {
  plscol0(entry, static_cast<PLINT>(rgb >> 16 & 0xFF), static_cast<PLINT>(rgb >> 8 & 0xFF),
          static_cast<PLINT>(rgb & 0xFF));
}

// A white page with black ink and a light grey grid, or the PC screen's
// black with light grey ink and a dark grey grid.
void set_colours(bool dark_page) {
  plscmap0n(kColourCount);
  set_colour(kPage, dark_page ? kVgaPalette[0] : 0xFFFFFF);
  for (int i = 0; i < 16; ++i) set_colour(kFirstPaletteColour + i, kVgaPalette[i]);
  set_colour(kGridColour, dark_page ? kVgaPalette[8] : 0xCCCCCC);
  set_colour(kInk, dark_page ? kVgaPalette[7] : kVgaPalette[0]);
}

void set_band_colour(const ResponsePlot& plot) {
  const std::uint32_t rgb = kVgaPalette[plot.band ? plot.band->colour & 15 : 7];
  plscol0a(kBandFill, static_cast<PLINT>(rgb >> 16 & 0xFF), static_cast<PLINT>(rgb >> 8 & 0xFF),
           static_cast<PLINT>(rgb & 0xFF), 0.35);
}

void draw_line(const Line& line) {
  plcol0(line.colour);
  pllsty(line.style);
  plwidth(line.width);
  plline(static_cast<PLINT>(line.x.size()), line.x.data(), line.y.data());
  pllsty(1);
  plwidth(1);
}

// A panel's frame: the grid in light grey first, then axes, ticks and labels
// in black over it.
void draw_frame(const PanelPlace& place, double x_low, double x_high, double y_low, double y_high,
                double y_step, bool x_labels, const char* y_title) {
  plvpor(place.left, place.right, place.bottom, place.top);
  plwind(x_low, x_high, y_low, y_high);
  plcol0(kGridColour);
  plbox("ghl", 0, 0, "g", y_step, 0);
  plcol0(kInk);
  plbox(x_labels ? "bcnstlo" : "bcstl", 0, 0, "bcnstv", y_step, 0);
  plmtex("l", 4.6, 0.5, 0.5, y_title);
  if (x_labels) plmtex("b", 3.2, 0.5, 0.5, "frequency");
}

void draw_upright(double x_at, double y_low, double y_high, int colour, int style) {
  const PLFLT x[2] = {x_at, x_at};
  const PLFLT y[2] = {y_low, y_high};
  plcol0(colour);
  pllsty(style);
  plwidth(1.5);
  plline(2, x, y);
  pllsty(1);
  plwidth(1);
}

// The title above the panel, within its width: in two lines, broken at the
// comma nearest the middle, where one would not fit, and smaller still where
// two would not. PLplot measures no text, so a character is taken as 0.62 of
// the character height wide (its sans-serif font's average, and a little
// more).
void draw_title(const std::string& title) {
  PLFLT xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  plgspa(&xmin, &xmax, &ymin, &ymax);
  PLFLT vxmin = 0, vxmax = 0, vymin = 0, vymax = 0;
  plgvpd(&vxmin, &vxmax, &vymin, &vymax);
  const double room_mm = (xmax - xmin) * (vxmax - vxmin);
  PLFLT default_height = 0, height = 0;
  plgchr(&default_height, &height);
  const TitleLines lines = title_lines(title, room_mm / (0.62 * height));
  plschr(0, lines.scale);
  plmtex("t", lines.second.empty() ? 1.2 : 2.5, 0.5, 0.5, lines.first.c_str());
  if (!lines.second.empty()) plmtex("t", 1.2, 0.5, 0.5, lines.second.c_str());
  plschr(0, 1);
}

// The -3 dB marker, and beside it the cutoff asked for.
void draw_marker(const Drawing& drawing, double y_low, double y_high) {
  if (drawing.has_requested) {
    draw_upright(drawing.requested_x, y_low, y_high, drawing.requested_colour, 5);
  }
  if (drawing.has_marker) draw_upright(drawing.marker_x, y_low, y_high, drawing.marker_colour, 3);
}

void draw_magnitude(const Drawing& drawing, const PanelPlace& place) {
  draw_frame(place, drawing.x_low, drawing.x_high, drawing.db_bottom, drawing.db_top,
             drawing.db_step, !drawing.has_phase, "magnitude (dB)");
  if (!drawing.band_x.empty()) {
    plcol0(kBandFill);
    plfill(static_cast<PLINT>(drawing.band_x.size()), drawing.band_x.data(), drawing.band_y.data());
  }
  for (const Line& line : drawing.magnitude) draw_line(line);
  draw_marker(drawing, drawing.db_bottom, drawing.db_top);
  if (drawing.has_marker) {
    const PLFLT x[1] = {drawing.marker_x};
    const PLFLT y[1] = {drawing.level_db};
    plcol0(drawing.marker_colour);
    plpoin(1, x, y, 4);
    // Left of the marker and under the level: a low-pass curve stays near
    // 0 dB there, clear of the text.
    const double shift = (drawing.x_high - drawing.x_low) * 0.012;
    plptex(drawing.marker_x - shift, drawing.level_db - (drawing.db_top - drawing.db_bottom) * 0.06,
           1, 0, 1, drawing.marker_text.c_str());
  }
  if (!drawing.clip_text.empty()) {
    plcol0(kInk);
    // In the corner the legend leaves free.
    plmtex("b", -1.2, drawing.legend_right ? 0.02 : 0.98, drawing.legend_right ? 0 : 1,
           drawing.clip_text.c_str());
  }
  plcol0(kInk);
  draw_title(drawing.title);
  PLFLT width = 0, height = 0;
  const PLINT side = drawing.legend_right ? PL_POSITION_RIGHT : PL_POSITION_LEFT;
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           side | PL_POSITION_BOTTOM | PL_POSITION_INSIDE, 0.02, 0.03, 0.06, kPage,
           kInk, 1, 0, 0, static_cast<PLINT>(drawing.legend.size()), drawing.legend_options.data(),
           1.0, 1.0, 1.8, 0, drawing.text_colours.data(), drawing.legend_text.data(),
           drawing.box_colours.data(), drawing.box_patterns.data(), drawing.box_scales.data(),
           drawing.box_line_widths.data(), drawing.line_colours.data(), drawing.line_styles.data(),
           drawing.line_widths.data(), drawing.symbol_colours.data(), drawing.symbol_scales.data(),
           drawing.symbol_numbers.data(), drawing.symbols.data());
}

void draw_phase(const Drawing& drawing) {
  draw_frame(kPhasePanel, drawing.x_low, drawing.x_high, drawing.phase_bottom, drawing.phase_top,
             drawing.phase_step, true, "phase (°)");
  for (const Line& line : drawing.phase) draw_line(line);
  draw_marker(drawing, drawing.phase_bottom, drawing.phase_top);
}

}  // namespace

bool has_plot_device(const char* device) {
  constexpr int kMostDevices = 128;
  const char* menu_array[kMostDevices];
  const char* name_array[kMostDevices];
  const char** menu = menu_array;
  const char** names = name_array;
  int count = kMostDevices;
  plgDevs(&menu, &names, &count);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(names[i], device) == 0) return true;
  }
  return false;
}

namespace {

std::jmp_buf* plplot_escape = nullptr;
char plplot_message[256];

int on_plplot_exit(const char* message) {
  std::snprintf(plplot_message, sizeof plplot_message, "%s", message ? message : "");
  std::longjmp(*plplot_escape, 1);
}

// Draws onto the target; false with plplot_message set when PLplot gave up.
bool draw(const ResponsePlot& plot, const Drawing& drawing, const DrawTarget& target) {
  static std::jmp_buf escape;
  plplot_escape = &escape;
  plsexit(on_plplot_exit);
  if (setjmp(escape) != 0) return false;
  PLINT stream = 0;
  plmkstrm(&stream);
  plsdev(target.device);
  if (target.memory != nullptr) {
    plsmem(target.width, target.height, target.memory);
    // Whole palette colours: no edge smoothed into a colour between two.
    plsetopt("drvopt", "text_anti_aliasing=1,graphics_anti_aliasing=1");
  } else {
    plsfile(target.stream);
  }
  plspage(drawing.dots_per_inch, drawing.dots_per_inch, target.width, target.height, 0, 0);
  set_colours(target.dark_page);
  set_band_colour(plot);
  plinit();
  pladv(0);
  plslabelfunc(label_axis, nullptr);
  draw_magnitude(drawing, drawing.has_phase ? kMagnitudePanel : kMagnitudeOnlyPanel);
  if (drawing.has_phase) draw_phase(drawing);
  plend1();
  return true;
}

}  // namespace

std::string draw_response(const ResponsePlot& plot, const DrawTarget& target) {
  const Drawing drawing = prepare(plot, target.height, target.dark_page);
  if (!draw(plot, drawing, target)) return std::string("PLplot: ") + plplot_message;
  return {};
}

}  // namespace zeld
