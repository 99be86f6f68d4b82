// `zeld analyze` and `zeld spice`: the response of the circuit a design
// builds, its spread over the part tolerances, and its SPICE netlist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "analysis/response.h"
#include "app/design_command.h"
#include "app/design_request.h"
#include "app/tolerance_report.h"
#include "cascade/cascade.h"
#include "opamp/given_opamp.h"

namespace zeld {

// --opamp, --opamp-table, --gbw, --a0, --slew and --swing; with none of
// the first four the op-amp is ideal, and a missing one of --gbw and --a0 is
// unbounded (or the named part's).
using OpAmpOptions = OpAmpRequest;

struct AnalyzeRequest {
  DesignRequest design;  // order, cutoff, tolerance, --json, data directory
  OpAmpOptions opamp;
  std::optional<std::string> sweep;  // "" for the default range, else FROM:TO[:POINTS]
  std::optional<int> spread;         // number of samples
  std::uint64_t seed = 1;
  double cap_tolerance_pct = 5;
  int threads = 0;                                 // 0: one per processor
  bool plot = false;                               // --plot: the response on standard output
  // --time: the group delay, step and impulse figures (beyond the classic
  // circuits they come without it).
  bool time = false;
  // --noise, --noise-band F1:F2, --temperature C, --en NV, --in FA.
  struct NoiseOptions {
    bool asked = false;
    std::optional<std::string> band;
    double temperature_c = 25;
    std::optional<double> en_nv;
    std::optional<double> in_fa;
    bool any() const { return asked || band || en_nv || in_fa; }
  } noise;
  std::optional<std::filesystem::path> plot_file;  // --plot-file: .png, .svg or .pdf
  std::string plot_size;                           // --plot-size: WIDTHxHEIGHT, "" for 1200x800
  ToleranceOptions tolerance;                      // sensitivities, yield, allocation
};

struct SpiceRequest {
  DesignRequest design;
  OpAmpOptions opamp;
  bool ideal = false;  // the ideal values instead of the chosen ones
  std::optional<std::filesystem::path> output;
};

// Each writes its result to `out`, refusals and faults to `err`, and returns
// the exit status: 0, 2 for refused input, 1 for a data fault or a circuit
// the analysis cannot solve.
int run_analyze_command(const AnalyzeRequest& request, std::ostream& out, std::ostream& err);
int run_spice_command(const SpiceRequest& request, std::ostream& out, std::ostream& err);

// The plots of `zeld analyze` run from 1/100 to 100 times the cutoff, as
// the default sweep does, in more points than a wide terminal has dots
// across.
inline constexpr int kPlotPoints = 401;

// The op-amp of the options, a named part read from the op-amp table of
// `data_directory` unless --opamp-table names another. Writes the refusal to
// `err` and returns the exit status (2 for refused options, 1 for a missing
// or damaged table), or 0 with `opamp` filled.
// --opamp auto: the least capable part of the table (or --opamp-table's) for
// the cascade's chosen values at the request's supply into `opamp`, its name
// into the cascade and why into `reason`; `opamp` as it was, and `reason`
// saying so, where no part serves. Throws DataFault for a damaged table.
void choose_opamp(Cascade& cascade, const OpAmpRequest& request,
                  const std::filesystem::path& data_directory, GivenOpAmp& opamp,
                  std::string& reason);

int read_opamp_options(const OpAmpOptions& options, const std::filesystem::path& data_directory,
                       GivenOpAmp& opamp, std::ostream& err);

// The resistor tolerance class a tolerance answer selects: 1, 5 or 10 %.
double resistor_class_pct(float tolerance_pct);

// The design a scripted command analyses, as a cascade: the chosen design of
// the resolved request (the classic circuits laid out as their schematics
// draw them), and with the best fit the nearest-value one beside it;
// `choice_line` names a design other than the classic one. Throws DataFault
// for a missing or damaged table.
struct DesignedCascade {
  Cascade cascade;
  std::optional<Cascade> nearest;
  std::string choice_line;
  float tolerance_pct = 0;  // the tolerance answer
};
DesignedCascade designed_cascade(const ResolvedRequest& resolved,
                                 const std::filesystem::path& data_directory);

// The requested cutoff of a resolved request: on the classic circuits as
// the sheet holds it.
double requested_cutoff_hz(const ResolvedRequest& resolved);

}  // namespace zeld
