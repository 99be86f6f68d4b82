#include "app/design_choice_cli.h"

#include "app/analysis_cli.h"
#include "app/option_checks.h"
#include "app/si_numbers.h"
#include "cascade/prototype.h"

namespace zeld {

void add_design_request_options(CLI::App& command, DesignRequest& request) {
  command.fallthrough();
  command
      .add_option("--order", request.order,
                  "Filter order: 1 to 10 (the classic design: 1, 2 or 3); without it "
                  "--stopband and --attenuation choose it")
      ->type_name("N");
  command
      .add_option("--cutoff", request.cutoff,
                  "Cutoff frequency in hertz: 1000, 1e3, 1k, 1 kHz (or as the parameter prompt "
                  "reads it: 1 000, &H3E8)")
      ->required()
      ->transform(si_transform(Quantity::Frequency, true));
  command.add_option("--tolerance", request.tolerance,
                     "Resistor tolerance: 1, 5 or 10 per cent; anything else picks 1 %");
}

void add_design_choice_options(CLI::App& command, DesignRequest& request) {
  const auto named = [](auto lookup) {
    return [lookup](const std::string& text) { return lookup(text).has_value(); };
  };
  command
      .add_option_function<std::string>(
          "--alignment",
          [&request](const std::string& text) {
            request.choice.alignment = *alignment_named(text);
            request.alignment_given = true;
          },
          "Response: classic (the interactive design, the default for unity-gain low-pass "
          "Sallen-Key orders 1 to 3), butterworth (the default elsewhere), bessel or chebyshev")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(alignment_named)(text)
                       ? ""
                       : "must be classic, butterworth, bessel or chebyshev";
          },
          "classic|butterworth|bessel|chebyshev"));
  command
      .add_option_function<std::string>(
          "--type",
          [&request](const std::string& text) { request.choice.type = *filter_type_named(text); },
          "lowpass (the default) or highpass")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(filter_type_named)(text) ? "" : "must be lowpass or highpass";
          },
          "lowpass|highpass"));
  command
      .add_option_function<std::string>(
          "--topology",
          [&request](const std::string& text) { request.choice.topology = *topology_named(text); },
          "Stages: sallen-key (non-inverting, the default) or mfb (multiple feedback, inverting)")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(topology_named)(text) ? "" : "must be sallen-key or mfb";
          },
          "sallen-key|mfb"));
  add_checked_option(command, "--gain", request.choice.gain,
                     "Passband gain's magnitude in V/V, 1 to 100 (default 1), spread evenly over "
                     "the stages",
                     number_in(kLowestGain, kHighestGain), "G");
  command
      .add_option_function<std::string>(
          "--gain-stages",
          [&request](const std::string& text) {
            request.choice.gain_stages = *gain_stages_named(text);
          },
          "Where the gain goes: auto (the default: the placement whose response is least "
          "sensitive to the parts), even (spread over the stages), first or last (all in that "
          "stage), separate (a non-inverting gain stage after the filter's)")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(gain_stages_named)(text) ? ""
                                                  : "must be auto, even, first, last or separate";
          },
          "auto|even|first|last|separate"));
  add_checked_option(command, "--ripple", request.ripple_db,
                     "Chebyshev passband ripple in dB, 0.01 to 3 (default 0.5); without "
                     "--alignment it asks for chebyshev",
                     number_in(kLeastRippleDb, kGreatestRippleDb), "DB");
  command.add_flag("--compensate", request.compensate,
                   "Pre-distort each stage's f0 and Q for the op-amp (--opamp or --gbw, "
                   "single-pole model) so that the circuit built with it lands on the request");
  command
      .add_option("--stopband", request.stopband_hz,
                  "Without --order: the frequency where --attenuation must be reached; the "
                  "least order up to 10 that reaches it is taken")
      ->type_name("HZ")
      ->transform(si_transform(Quantity::Frequency));
  command
      .add_option("--attenuation", request.attenuation_db,
                  "Without --order: the least attenuation below the passband gain at --stopband")
      ->type_name("DB");
  command
      .add_option_function<std::string>(
          "--fit",
          [&request](const std::string& text) {
            request.choice.fit = *fit_named(text);
            request.fit_given = true;
          },
          "Standard values: best (the combination whose response is nearest the ideal over "
          "the pass and transition bands, the default beyond the classic circuits) or nearest "
          "(each part on its own, the classic circuits' default)")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(fit_named)(text) ? "" : "must be nearest or best";
          },
          "nearest|best"));
  command
      .add_option_function<std::string>(
          "--capacitors",
          [&request](const std::string& text) {
            request.choice.capacitors = *series_named(text);
            request.capacitors_given = true;
          },
          "Choose the capacitors first from the series E6, E12 (the default beyond the "
          "classic circuits) or E24, then the resistors; table: every part the nearest value "
          "at the --resistance level")
      ->check(CLI::Validator(
          [named](std::string& text) {
            return named(series_named)(text) ? "" : "must be E6, E12, E24 or table";
          },
          "E6|E12|E24|table"));
  add_checked_option(command, "--resistance", request.resistance,
                     "Impedance level in ohms, 100 to 1000000: 4700, 4.7k, 4k7 (default: 1750 on the "
                     "classic circuits and with --capacitors table, else each stage's own)",
                     non_empty(), "OHMS")
      ->transform(si_transform(Quantity::Resistance));
}

void add_request_and_choice_options(CLI::App& command, DesignRequest& request) {
  add_design_request_options(command, request);
  add_design_choice_options(command, request);
}

void add_design_options(CLI::App& design, DesignRequest& request, std::string& png) {
  add_design_request_options(design, request);
  design.add_flag("--json", request.json, "Print the design as one JSON object");
  add_checked_option(design, "--png", png,
                     "Also write the result screen as a PNG picture to FILE; - writes it to "
                     "standard output in place of the report",
                     non_empty(), "FILE");
  add_design_choice_options(design, request);
  add_opamp_options(design, request.opamp);
}

}  // namespace zeld
