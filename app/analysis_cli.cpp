#include "app/analysis_cli.h"

#include <charconv>

#include "app/analyze_command.h"
#include "app/design_choice_cli.h"
#include "app/option_checks.h"
#include "app/si_numbers.h"

namespace zeld {

void add_opamp_part_options(CLI::App& command, OpAmpRequest& opamp, const std::string& help) {
  add_checked_option(command, "--opamp", opamp.name, help, non_empty(), "NAME");
  add_checked_option(command, "--opamp-table", opamp.table,
                     "Read --opamp from FILE, a table of the same form, instead of opamps.tsv",
                     non_empty(), "FILE");
}

void add_opamp_options(CLI::App& command, OpAmpRequest& opamp) {
  add_opamp_part_options(command, opamp,
                         "The op-amp, a part of the op-amp table (opamps.tsv): its GBW, open-loop "
                         "gain and slew rate");
  add_checked_option(command, "--gbw", opamp.gbw_hz,
                     "Single-pole op-amp: gain-bandwidth product in hertz, 0.001 to 1e15 (default "
                     "unbounded, or the --opamp part's)",
                     number_in(1e-3, 1e15), "HZ")
      ->transform(si_transform(Quantity::Frequency));
  add_checked_option(command, "--a0", opamp.a0,
                     "Single-pole op-amp: open-loop DC gain, 1 to 1e15 (default unbounded, or the "
                     "--opamp part's)",
                     number_in(1, 1e15), "GAIN");
  add_checked_option(command, "--slew", opamp.slew_v_per_us,
                     "The op-amp's slew rate in V/us, checked against what each stage needs "
                     "(default: the --opamp part's, else not checked)",
                     non_empty(), "V/us");
  add_checked_option(command, "--swing", opamp.swing_vpp,
                     "The output's peak-to-peak volts the slew rate must follow (default: what "
                     "the supply leaves the op-amp, twice the supply less its headroom to each "
                     "rail; 10 on the classic circuits without --supply)",
                     non_empty(), "VPP");
  command
      .add_option("--supply", opamp.supply_v,
                  "The op-amps' split supply in volts: 15, +-15, 15V (default +-15 beyond the "
                  "classic circuits, whose NE531N runs on +-5 to 22 V)")
      ->type_name("+-V")
      ->transform(CLI::Validator(
          [](std::string& text) {
            // "+-15", "±15 V", "15V": the rail's volts.
            std::string_view rest = text;
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            for (const std::string_view sign : {"+-", "+/-", "\xC2\xB1"}) {
              if (rest.starts_with(sign)) rest.remove_prefix(sign.size());
            }
            while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
            if (rest.ends_with("V") || rest.ends_with("v")) rest.remove_suffix(1);
            while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
            double volts = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), volts);
            if (error != std::errc() || end != rest.data() + rest.size() ||
                !(volts > 0 && volts <= 1000)) {
              return std::string("must be the split supply's volts, above 0 and up to 1000: 15, "
                                 "+-15, 15V");
            }
            text = std::string(rest);
            return std::string();
          },
          "+-V"));
}

namespace {

void add_tolerance_options(CLI::App& command, ToleranceOptions& tolerance) {
  command.add_flag("--sensitivity", tolerance.sensitivity,
                   "Report the relative sensitivity of the -3 dB frequency and of each stage's "
                   "f0 and Q to every part");
  add_checked_option(command, "--distribution", tolerance.distribution,
                     "How the spread draws each part within its tolerance: uniform (the default) "
                     "or normal, the tolerance as three standard deviations",
                     CLI::IsMember({"uniform", "normal"}), "NAME");
  add_checked_option(
      command, "--pass", tolerance.pass,
      "The mask's pass band for the yield of --spread: from a hundredth of the cutoff "
      "up to HZ the gain stays within DB of the passband gain",
      non_empty(), "HZ:DB")
      ->transform(si_fields_transform(Quantity::Frequency, {0}));
  add_checked_option(
      command, "--stop", tolerance.stop,
      "The mask's stop band for the yield of --spread: from HZ up to 100 HZ the gain "
      "stays at least DB below the passband gain",
      non_empty(), "HZ:DB")
      ->transform(si_fields_transform(Quantity::Frequency, {0}));
  command.add_flag("--allocate", tolerance.allocate,
                   "Find the cheapest tolerance classes of the parts whose yield reaches "
                   "--target-yield");
  add_checked_option(command, "--target-yield", tolerance.target_yield_pct,
                     "The yield --allocate must reach, in per cent, above 0 up to 100",
                     number_in(1e-9, 100), "PCT");
}

class Commands : public AnalysisCommands {
 public:
  Commands(CLI::App& app, NamedCommands named) {
    analyze_ = app.add_subcommand(
        "analyze", "Analyse the circuit of a design: its response, the ideal and chosen values");
    spice_ = app.add_subcommand("spice", "Write a SPICE netlist of the circuit of a design");
    if (named.analyze) add_analyze_options();
    if (named.spice) add_spice_options();
  }

  bool chosen() const override { return analyze_->parsed() || spice_->parsed(); }
  bool writes_characters() const override { return analyze_->parsed() && analyze_request_.plot; }

  int run(const std::filesystem::path& data_directory, std::ostream& out,
          std::ostream& err) override {
    if (analyze_->parsed()) {
      analyze_request_.design.data_directory = data_directory;
      return run_analyze_command(analyze_request_, out, err);
    }
    spice_request_.design.data_directory = data_directory;
    if (!output_.empty()) spice_request_.output = output_;
    return run_spice_command(spice_request_, out, err);
  }

 private:
  void add_analyze_options() {
    add_request_and_choice_options(*analyze_, analyze_request_.design);
    add_opamp_options(*analyze_, analyze_request_.opamp);
    analyze_->add_flag("--json", analyze_request_.design.json, "Print one JSON object");
    analyze_->add_flag("--noise", analyze_request_.noise.asked,
                       "Report the noise the filter adds: every resistor's thermal noise and the "
                       "op-amps' (the --opamp part's densities, or --en and --in) at the output");
    add_checked_option(*analyze_, "--noise-band", analyze_request_.noise.band,
                       "The band the noise is summed over (default 10 Hz to 10 times the cutoff; "
                       "a high-pass: a tenth of the cutoff to 100 times it)",
                       non_empty(), "F1:F2")
        ->transform(si_fields_transform(Quantity::Frequency, {0, 1}));
    add_checked_option(*analyze_, "--temperature", analyze_request_.noise.temperature_c,
                       "The resistors' temperature for their noise, degrees Celsius (default 25)",
                       number_in(-273.15, 1000), "C");
    add_checked_option(*analyze_, "--en", analyze_request_.noise.en_nv,
                       "Each op-amp's input voltage noise density, nV/sqrt(Hz) (default the "
                       "--opamp part's, else none)",
                       number_in(0, 1e6), "NV");
    add_checked_option(*analyze_, "--in", analyze_request_.noise.in_fa,
                       "Each op-amp's input current noise density, fA/sqrt(Hz) (default the "
                       "--opamp part's, else none)",
                       number_in(0, 1e9), "FA");
    analyze_->add_flag("--time", analyze_request_.time,
                       "Report the chosen circuit's group delay and its step and impulse "
                       "responses (overshoot, rise time, settling): always beyond the classic "
                       "circuits, on them when asked");
    analyze_
        ->add_option("--sweep", analyze_request_.sweep,
                     "Print gain and phase from FROM to TO hertz in POINTS log-spaced steps "
                     "(default 1/100 to 100 times the cutoff, 201 points) as CSV")
        ->expected(0, 1)
        ->transform(si_fields_transform(Quantity::Frequency, {0, 1}))
        ->default_str("")
        ->type_name("FROM:TO[:POINTS]");
    add_checked_option(*analyze_, "--spread", analyze_request_.spread,
                       "Draw N samples of the chosen parts within their tolerances, 1 to " +
                           std::to_string(kMostSpreadSamples),
                       whole_number(1, kMostSpreadSamples), "N");
    add_checked_option(*analyze_, "--seed", analyze_request_.seed,
                       "Seed of the spread, 0 to 18446744073709551615 (default 1)",
                       whole_number(0, UINT64_MAX), "S");
    add_checked_option(*analyze_, "--cap-tolerance", analyze_request_.cap_tolerance_pct,
                       "Capacitor tolerance of the spread in per cent, 0 up to 100 (default 5)",
                       number_in(0, 100, false), "PCT");
    add_checked_option(*analyze_, "--threads", analyze_request_.threads,
                       "Threads of the spread, 0 (one per processor, the default) to " +
                           std::to_string(kMostThreads),
                       whole_number(0, kMostThreads), "N");
    add_tolerance_options(*analyze_, analyze_request_.tolerance);

    analyze_->add_flag("--plot", analyze_request_.plot,
                       "Draw the magnitude of the ideal and chosen values (and the spread's "
                       "5-95 % band) after the report, in the terminal's width");
    add_checked_option(*analyze_, "--plot-file", analyze_request_.plot_file,
                       "Write magnitude and phase as a picture to FILE (.png, .svg or .pdf)",
                       non_empty(), "FILE");
    add_checked_option(*analyze_, "--plot-size", analyze_request_.plot_size,
                       "The page of --plot-file: pixels of a PNG, points of an SVG or a PDF "
                       "(default 1200x800)",
                       non_empty(), "WIDTHxHEIGHT");
  }

  void add_spice_options() {
    add_request_and_choice_options(*spice_, spice_request_.design);
    add_opamp_options(*spice_, spice_request_.opamp);
    spice_->add_flag("--ideal", spice_request_.ideal,
                     "Use the ideal values instead of the chosen ones");
    add_output_option(*spice_, output_, "Write the netlist to FILE instead of stdout");
  }

  CLI::App* analyze_ = nullptr;
  CLI::App* spice_ = nullptr;
  AnalyzeRequest analyze_request_;
  SpiceRequest spice_request_;
  std::string output_;
};

}  // namespace

std::unique_ptr<AnalysisCommands> add_analysis_commands(CLI::App& app, NamedCommands named) {
  return std::make_unique<Commands>(app, named);
}

}  // namespace zeld
