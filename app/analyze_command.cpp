#include "app/analyze_command.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "alternatives/alternative_design.h"
#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "app/analysis_report.h"
#include "app/ascii_output.h"
#include "app/command_status.h"
#include "app/design_plot.h"
#include "app/design_warnings_output.h"
#include "design/data_fault.h"
#include "design/value_selection.h"
#include "modules/module_parts.h"
#include "opamp/opamp_choice.h"
#include "plot/plot_file.h"

namespace zeld {
namespace {

constexpr double kLowestSweepHz = 1e-6;
constexpr double kHighestSweepHz = 1e12;

struct SweepRange {
  double from_hz;
  double to_hz;
  int points;
};

// A whole decimal number, or nothing.
std::optional<double> number_of(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "" for 1/100 to 100 times the cutoff in 201 points, else FROM:TO[:POINTS].
SweepRange sweep_range_of(const std::string& text, double cutoff_hz) {
  if (text.empty()) return {cutoff_hz / 100, cutoff_hz * 100, 201};
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  const bool fields_fit = fields.size() == 2 || fields.size() == 3;
  const double from = fields_fit ? number_of(fields[0]).value_or(0) : 0;
  const double to = fields_fit ? number_of(fields[1]).value_or(0) : 0;
  const double points = fields.size() == 3 ? number_of(fields[2]).value_or(0) : 201;
  const bool whole_points = points >= 2 && points <= 1e6 && points == std::trunc(points);
  // The frequencies the analysis solves for, as in its search of the -3 dB
  // point.
  const bool within = from >= kLowestSweepHz && from < to && to <= kHighestSweepHz;
  if (!fields_fit || !within || !whole_points) {
    throw AnalysisError(
        "--sweep takes FROM:TO[:POINTS], 1e-6 <= FROM < TO <= 1e12 in hertz and 2 to 1000000 "
        "points, not \"" +
        text + "\"");
  }
  return {from, to, static_cast<int>(points)};
}

// "" for the default page, else WIDTHxHEIGHT.
PlotFileSize plot_size_of(const std::string& text) {
  if (text.empty()) return {};
  const auto cross = text.find('x');
  const auto width = cross == std::string::npos ? std::nullopt : number_of(text.substr(0, cross));
  const auto height = cross == std::string::npos ? std::nullopt : number_of(text.substr(cross + 1));
  auto fits = [](std::optional<double> length) {
    return length && *length >= kSmallestPlotPage && *length <= kLargestPlotPage &&
           *length == std::trunc(*length);
  };
  if (!fits(width) || !fits(height)) {
    throw AnalysisError("--plot-size takes WIDTHxHEIGHT, each a whole " +
                        std::to_string(kSmallestPlotPage) + " to " +
                        std::to_string(kLargestPlotPage) + ", not \"" + text + "\"");
  }
  return {static_cast<int>(*width), static_cast<int>(*height)};
}

// --plot and --plot-file: refused where the plot cannot go; the page of the
// plot file.
PlotFileSize checked_plot_request(const AnalyzeRequest& request) {
  if (request.plot && request.design.json) {
    throw AnalysisError("--plot and --json cannot both write to standard output");
  }
  if (request.plot && request.sweep) {
    throw AnalysisError("--plot and --sweep cannot both write to standard output");
  }
  if (request.plot_file && !plot_file_format(*request.plot_file)) {
    throw AnalysisError("--plot-file takes a file name ending in .png, .svg or .pdf, not \"" +
                        request.plot_file->string() + "\"");
  }
  if (!request.plot_size.empty() && !request.plot_file) {
    throw AnalysisError("--plot-size is the page of --plot-file, which is missing");
  }
  return plot_size_of(request.plot_size);
}

// The plot file first, then the response on standard output after the
// report.
void write_plots(const AnalyzeRequest& request, const PlotFileSize& page, const Cascade& cascade,
                 const OpAmpModel& model, const std::optional<SpreadRequest>& spread,
                 std::ostream& out) {
  if (!request.plot && !request.plot_file) return;
  const DesignPlotRange range{cascade.cutoff_hz / 100.0, cascade.cutoff_hz * 100.0, kPlotPoints};
  const ResponsePlot plot = design_response_plot(cascade, model, range, spread);
  if (request.plot_file) {
    write_plot_file(plot, *request.plot_file, page);
  }
  if (request.plot) {
    // Drawn for standard output's terminal: a picture where it shows
    // pixels, else characters in its width and colours. The report is out
    // before the terminal is asked what it shows.
    out << '\n' << std::flush;
    const PlotPixelPainter paint = [&plot](int width, int height) {
      return draw_plot_picture(plot, width, height);
    };
    out << plot_bytes_for_output(plot, STDOUT_FILENO, paint);
  }
}

}  // namespace

int read_opamp_options(const OpAmpOptions& options, const std::filesystem::path& data_directory,
                       GivenOpAmp& opamp, std::ostream& err) {
  try {
    // --opamp auto names a part once the design is made (choose_opamp()).
    OpAmpOptions read = options;
    if (asks_for_opamp_choice(options)) {
      read.name.reset();
      read.table.reset();
    }
    opamp = given_opamp(read, data_directory);
  } catch (const AnalysisError& refusal) {
    err << "zeld: " << refusal.what() << '\n';
    return 2;
  } catch (const DataFault& fault) {
    err << "zeld: " << fault.what() << '\n';
    return 1;
  }
  return 0;
}

namespace {

// --noise-band F1:F2, or 10 Hz (a tenth of the cutoff, where lower) to ten
// times the cutoff. Throws AnalysisError for a band that does not ascend.
std::pair<double, double> noise_band(const std::optional<std::string>& band, double cutoff_hz) {
  if (!band) return {std::min(10.0, cutoff_hz / 10), 10 * cutoff_hz};
  const auto colon = band->find(':');
  char* end = nullptr;
  const double from = std::strtod(band->c_str(), &end);
  const double to = colon == std::string::npos ? 0 : std::strtod(band->c_str() + colon + 1, nullptr);
  if (colon == std::string::npos || end != band->c_str() + colon || !(from > 0) ||
      !(to > from) || !std::isfinite(to)) {
    throw AnalysisError("--noise-band takes F1:F2 in hertz, F1 above 0 and below F2");
  }
  return {from, to};
}

}  // namespace

void choose_opamp(Cascade& cascade, const OpAmpRequest& request,
                  const std::filesystem::path& data_directory, GivenOpAmp& opamp,
                  std::string& reason) {
  const auto table = read_opamp_table(request.table.value_or(data_directory / kOpAmpTableName));
  const auto choice = least_capable_opamp(make_circuit(cascade, ValueSet::Chosen),
                                          cascade.cutoff_hz, request, table);
  if (!choice) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "auto: no part of the table meets what the chosen values need of their "
                  "op-amps at +-%g V",
                  request.supply_v.value_or(kDefaultSupplyV));
    reason = text;
    return;
  }
  opamp = choice->opamp;
  cascade.opamp_name = opamp.name;
  reason = choice->reason;
}

double resistor_class_pct(float tolerance_pct) {
  const TableFile& table = resistor_table_for(tolerance_pct);
  if (&table == &kFivePercentResistors) return 5;
  if (&table == &kTenPercentResistors) return 10;
  return 1;
}

double requested_cutoff_hz(const ResolvedRequest& resolved) {
  return resolved.classic_circuit ? resolved.state.sheet.cutoff_hz : resolved.cutoff_hz;
}

DesignedCascade designed_cascade(const ResolvedRequest& resolved,
                                 const std::filesystem::path& data_directory) {
  const DesignOutcome outcome = design_of(resolved, data_directory);
  const DesignChoice& choice = outcome.choice;
  DesignedCascade designed;
  designed.tolerance_pct = resolved.state.sheet.tolerance_pct;
  if (!choice.is_classic_design() || !resolved.classic_circuit) {
    designed.choice_line = describe(choice);
  }
  if (resolved.classic_circuit) {
    designed.cascade = classic_cascade(outcome.order, outcome.sheet, choice.alignment);
    if (choice.fit == Fit::Best) {
      designed.nearest = classic_cascade(outcome.order, outcome.nearest, choice.alignment);
    }
    return designed;
  }
  designed.cascade = outcome.cascade;
  if (choice.fit == Fit::Best) {
    Cascade nearest = outcome.cascade;
    for (std::size_t i = 0; i < nearest.parts.size(); ++i) {
      nearest.parts[i].chosen = outcome.nearest_values[i];
    }
    designed.nearest = nearest;
  }
  return designed;
}

int run_analyze_command(const AnalyzeRequest& request, std::ostream& out, std::ostream& err) {
  ResolvedRequest resolved;
  // --compensate pre-distorts the design for the op-amp of the command.
  DesignRequest design = request.design;
  design.opamp = request.opamp;
  if (const int refused = resolve_design_request(design, resolved, err)) return refused;
  const double requested_hz = requested_cutoff_hz(resolved);
  AnalysisReport report;
  if (const int refused = read_opamp_options(opamp_request_for(resolved, request.opamp),
                                             request.design.data_directory, report.given, err)) {
    return refused;
  }
  report.opamp = report.given.model;
  std::optional<SweepRange> sweep;
  SpreadRequest spread;
  PlotFileSize plot_page;
  std::optional<Mask> mask;
  std::optional<std::pair<double, double>> band;  // the noise's
  try {
    plot_page = checked_plot_request(request);
    mask = checked_mask(request.tolerance, request.spread.has_value(), requested_hz,
                        resolved.choice.type);
    spread.distribution = distribution_named(request.tolerance.distribution);
    if (request.sweep) sweep = sweep_range_of(*request.sweep, requested_hz);
    if (request.noise.any()) band = noise_band(request.noise.band, requested_hz);
    if (request.spread) {
      spread.samples = *request.spread;
      spread.seed = request.seed;
      spread.resistor_tolerance_pct = resistor_class_pct(resolved.state.sheet.tolerance_pct);
      spread.capacitor_tolerance_pct = request.cap_tolerance_pct;
      spread.threads = request.threads;
      if (spread.samples < 1) throw AnalysisError("--spread takes a number of samples above 0");
      if (!(spread.capacitor_tolerance_pct >= 0 && spread.capacitor_tolerance_pct < 100)) {
        throw AnalysisError("--cap-tolerance takes a percentage from 0 up to 100");
      }
      if (spread.threads < 0) throw AnalysisError("--threads takes 0 (all processors) or more");
    }
  } catch (const AnalysisError& refusal) {
    err << "zeld: " << refusal.what() << '\n';
    return 2;
  }
  return status_of_work(
      [&] {
        const DesignedCascade designed = designed_cascade(resolved, request.design.data_directory);
        const Cascade& cascade = designed.cascade;
        report.cascade = cascade;
        report.design = designed.choice_line;
        if (asks_for_opamp_choice(request.opamp)) {
          choose_opamp(report.cascade, opamp_request_for(resolved, request.opamp),
                       request.design.data_directory, report.given, report.opamp_choice);
          report.opamp = report.given.model;
        }
        if (designed.nearest) {
          report.nearest = circuit_figures(*designed.nearest, ValueSet::Chosen, report.opamp);
        }
        report.cutoff_hz = cascade.cutoff_hz;
        report.requested_gain = resolved.choice.gain;
        report.tolerance_pct = designed.tolerance_pct;
        report.resistor_class_pct = resistor_class_pct(designed.tolerance_pct);
        // One response per value set serves the figures and the sweep; the
        // chosen values refill a copy of the ideal one's equations.
        const AcResponse ideal(make_circuit(cascade, ValueSet::Ideal), report.opamp);
        AcResponse chosen = ideal;
        const Circuit chosen_circuit = make_circuit(cascade, ValueSet::Chosen);
        chosen.set_values(chosen_circuit.values);
        report.ideal = compute_figures(ideal, cascade.cutoff_hz, cascade.ripple_db);
        report.chosen = compute_figures(chosen, cascade.cutoff_hz, cascade.ripple_db);
        if (request.time || !resolved.classic_circuit) {
          try {
            report.group_delay = group_delay_figures(chosen, report.chosen.f_3db_hz);
            report.time = time_figures(chosen);
          } catch (const AnalysisError&) {
            // A circuit that does not settle, or no chain: no time figures.
          }
          try {
            report.headroom =
                headroom(chosen_circuit, report.opamp, report.given.swing_vpp, cascade.cutoff_hz);
          } catch (const AnalysisError&) {
          }
        }
        if (request.noise.any()) {
          report.noise_sources.temperature_c = request.noise.temperature_c;
          report.noise_sources.opamp_en_v = request.noise.en_nv.value_or(report.given.noise_nv) * 1e-9;
          report.noise_sources.opamp_in_a = request.noise.in_fa.value_or(report.given.noise_fa) * 1e-15;
          report.noise = noise_figures(chosen_circuit, report.opamp, report.noise_sources,
                                       band->first, band->second);
        }
        report.needs = opamp_needs(chosen_circuit, report.given, cascade.cutoff_hz,
                                   resolved.choice.compensated());
        if (!report.opamp.is_ideal()) {
          const double ideal_opamp_f_3db = AcResponse(chosen_circuit).f_3db_hz();
          report.ideal_opamp_deviation_pct =
              (ideal_opamp_f_3db - cascade.cutoff_hz) / cascade.cutoff_hz * 100;
        }
        // Where the cutoff names a passband edge, the edge is what misses it.
        const double reached_hz = report.chosen.passband_edge_hz.value_or(report.chosen.f_3db_hz);
        report.warnings =
            design_warnings(cascade, designed.tolerance_pct, request.design.data_directory,
                            reached_hz, report.resistor_class_pct, report.needs, report.given);
        add_response_warnings(response_shape(report.chosen, cascade.ripple_db),
                              report.resistor_class_pct, report.warnings);
        if (!resolved.classic_circuit) add_cascade_stage_warnings(cascade, report.warnings);
        if (report.headroom) add_headroom_warning(*report.headroom, report.warnings);
        if (request.spread) {
          report.seed = spread.seed;
          report.cap_tolerance_pct = spread.capacitor_tolerance_pct;
          // The spread's pass counts the mask's yield on the same samples.
          SampleCheck meets;
          if (mask) {
            meets = [&](const AcResponse& response) {
              return meets_mask(response, *mask, cascade.cutoff_hz);
            };
          }
          report.spread =
              compute_spread(chosen_circuit, report.opamp, cascade.cutoff_hz, spread, meets);
        }
        try {
          report.tolerance = compute_tolerance_figures(
              chosen_circuit, report.opamp, cascade.cutoff_hz, request.tolerance, mask, spread,
              report.spread ? report.spread->checked_passed : std::nullopt);
        } catch (const UnreachableTarget& refusal) {
          err << "zeld: " << refusal.what() << '\n';
          return 2;
        }
        if (sweep) {
          LogSweep ideal_sweep(ideal, sweep->from_hz, sweep->to_hz, sweep->points);
          LogSweep chosen_sweep(chosen, sweep->from_hz, sweep->to_hz, sweep->points);
          if (request.design.json) {
            write_sweep_json(analysis_json(report), ideal_sweep, chosen_sweep, out);
          } else {
            write_sweep_csv(ideal_sweep, chosen_sweep, out);
          }
        } else if (request.design.json) {
          out << json_for(out, analysis_json(report).dump(
                                   2, ' ', false, nlohmann::json::error_handler_t::replace))
              << '\n';
        } else {
          write_analysis_text(report, out);
        }
        write_plots(request, plot_page, cascade, report.opamp,
                    request.spread ? std::optional<SpreadRequest>(spread) : std::nullopt, out);
        return 0;
      },
      err);
}

}  // namespace zeld
