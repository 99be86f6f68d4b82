#include "app/design_request.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "app/screens.h"
#include "cascade/prototype.h"
#include "console/console.h"
#include "design/data_fault.h"
#include "opamp/given_opamp.h"
#include "opamp/opamp_choice.h"

namespace zeld {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

int refuse(std::ostream& err, const std::string& reason) {
  err << "zeld: " << reason << '\n';
  return 2;
}

bool classic_reach(const DesignRequest& request, const DesignChoice& choice) {
  const int order = request.order.value_or(0);
  return order >= 1 && order <= 3 && choice.type == FilterType::Lowpass &&
         choice.topology == Topology::SallenKey && choice.gain == 1 && !choice.compensated();
}

// --compensate: the op-amp's single-pole model into the choice. Returns 0, or
// the exit status after the refusal.
int read_compensation(const DesignRequest& request, DesignChoice& choice, std::ostream& err) {
  if (!request.compensate) return 0;
  if (asks_for_opamp_choice(request.opamp)) {
    return refuse(err,
                  "--compensate pre-distorts the stages for a named op-amp; --opamp auto names "
                  "one only once the design is made");
  }
  GivenOpAmp opamp;
  try {
    opamp = given_opamp(request.opamp, request.data_directory);
  } catch (const DataFault& fault) {
    err << "zeld: " << fault.what() << '\n';
    return 1;
  } catch (const AnalysisError& refusal) {
    return refuse(err, refusal.what());
  }
  if (std::isinf(opamp.model.gbw_hz)) {
    return refuse(err,
                  "--compensate pre-distorts the stages for the op-amp's gain-bandwidth "
                  "product: give --opamp NAME or --gbw HZ");
  }
  choice.compensation_gbw_hz = opamp.model.gbw_hz;
  choice.compensation_a0 = opamp.model.a0;
  return 0;
}

// A design on the cascade takes, unless the request says otherwise, what an
// engineer builds: E12 capacitors first, each stage at the impedance its
// frequency suits, the best fit on the whole response. A level asked for
// keeps the capacitors from the table, as does --capacitors table.
DesignChoice practical_choice(const DesignRequest& request, DesignChoice choice) {
  if (!request.fit_given) choice.fit = Fit::Best;
  const bool level_given = !request.resistance.empty();
  // Pre-distorted stages need capacitors free to follow their goals: the
  // table's, at each stage's own impedance.
  if (!request.capacitors_given && !level_given && !choice.compensated()) {
    choice.capacitors = CapacitorSeries::E12;
  }
  choice.impedance_per_stage = !level_given && (choice.capacitors != CapacitorSeries::None ||
                                                (!request.capacitors_given && choice.compensated()));
  return choice;
}

}  // namespace

std::optional<int> order_for_stopband(const DesignChoice& choice, double cutoff_hz,
                                      double stopband_hz, double attenuation_db) {
  for (int order = kLowestOrder; order <= kHighestOrder; ++order) {
    const auto stages =
        prototype_stages(choice.alignment, choice.type, order, choice.ripple_db, cutoff_hz);
    if (-stages_gain_db(stages, stopband_hz) >= attenuation_db) return order;
  }
  return std::nullopt;
}

int resolve_design_request(const DesignRequest& request, ResolvedRequest& resolved,
                           std::ostream& err) {
  DesignChoice choice = request.choice;
  if (const auto ohms = resistance_from_text(request.resistance)) choice.resistance_ohms = *ohms;
  // An alignment set in the request counts as named, as --alignment names it.
  const bool alignment_named = request.alignment_given || choice.alignment != Alignment::Classic;
  if (!alignment_named && request.ripple_db) choice.alignment = Alignment::Chebyshev;
  if (request.ripple_db) {
    if (choice.alignment != Alignment::Chebyshev) {
      return refuse(err, "--ripple is the chebyshev alignment's; this design is " +
                             std::string(name_of(choice.alignment)));
    }
    if (!(*request.ripple_db >= kLeastRippleDb && *request.ripple_db <= kGreatestRippleDb)) {
      return refuse(err, "the ripple must be from 0.01 to 3 dB");
    }
    choice.ripple_db = *request.ripple_db;
  }
  if (!(choice.gain >= kLowestGain && choice.gain <= kHighestGain)) {
    return refuse(err, "the gain must be from 1 to 100 V/V");
  }
  const bool stopband = request.stopband_hz || request.attenuation_db;
  if (stopband && !(request.stopband_hz && request.attenuation_db)) {
    return refuse(err, "--stopband and --attenuation go together");
  }
  if (stopband && request.order) {
    return refuse(err, "--order and --stopband cannot both be given");
  }
  if (!stopband && !request.order) {
    return refuse(err, "--order or --stopband with --attenuation is required");
  }

  if (const int refused = read_compensation(request, choice, err)) return refused;
  if (choice.alignment == Alignment::Classic && choice.compensated()) {
    if (alignment_named) {
      return refuse(err,
                    "--compensate pre-distorts the stages of the butterworth, bessel or "
                    "chebyshev alignment; the classic design keeps its own equations");
    }
    choice.alignment = Alignment::Butterworth;
    resolved.alignment_note = "butterworth taken: --compensate pre-distorts a textbook alignment";
  }
  if (choice.alignment == Alignment::Classic && !classic_reach(request, choice)) {
    if (alignment_named) {
      return refuse(err,
                    "the classic alignment designs unity-gain low-pass Sallen-Key filters of "
                    "order 1, 2 or 3");
    }
    choice.alignment = Alignment::Butterworth;
    resolved.alignment_note =
        "butterworth taken: the classic design is a unity-gain low-pass Sallen-Key filter of "
        "order 1, 2 or 3";
  }
  resolved.choice = choice;
  resolved.supply_v = request.opamp.supply_v;
  // The part --opamp names stands in the report, the schematic and the bill
  // of materials; a name the table does not hold is refused where the
  // command reads its op-amp.
  if (request.opamp.name) {
    try {
      resolved.opamp_name = given_opamp(request.opamp, request.data_directory).name;
    } catch (const std::exception&) {
    }
  }
  // The classic design, and the Butterworth one on its circuits, read as
  // they always were.
  const auto on_classic_circuit = [&](int order) {
    DesignRequest classic = request;
    classic.order = order;
    classic.choice = choice;
    classic.ripple_db.reset();
    classic.stopband_hz.reset();
    classic.attenuation_db.reset();
    resolved.classic_circuit = true;
    resolved.order = order;
    return read_design_request(classic, resolved.classic_order, resolved.state, err);
  };
  if (choice.alignment == Alignment::Classic) return on_classic_circuit(*request.order);

  if (request.order && (*request.order < kLowestOrder || *request.order > kHighestOrder)) {
    return refuse(err, "the order must be from 1 to 10");
  }
  const auto cutoff = answer_from_line(request.cutoff);
  const auto tolerance = answer_from_line(request.tolerance);
  if (!cutoff || !tolerance) return refuse(err, "Redo from start");
  if (!request.resistance.empty() && !resistance_from_text(request.resistance)) {
    return refuse(err, "the resistance must be a number of ohms from 100 to 1000000");
  }
  resolved.cutoff_hz = text_to_number(*cutoff);
  if (const auto refusal = check_cutoff(static_cast<float>(resolved.cutoff_hz))) {
    return refuse(err, std::string(trimmed(*refusal)));
  }
  resolved.state.sheet.cutoff_hz = static_cast<float>(resolved.cutoff_hz);
  resolved.state.sheet.tolerance_pct = static_cast<float>(text_to_number(*tolerance));

  if (request.order) {
    resolved.order = *request.order;
    if (choice.on_classic_circuit(resolved.order)) return on_classic_circuit(resolved.order);
    resolved.choice = practical_choice(request, choice);
    resolved.supply_v = request.opamp.supply_v.value_or(kDefaultSupplyV);
    return 0;
  }
  const double stop = *request.stopband_hz;
  const double attenuation = *request.attenuation_db;
  if (!(std::isfinite(stop) && stop > 0)) return refuse(err, "the stopband must be above 0 Hz");
  if (!(std::isfinite(attenuation) && attenuation > 0)) {
    return refuse(err, "the attenuation must be a number of dB above 0");
  }
  const bool lowpass = choice.type == FilterType::Lowpass;
  if (lowpass ? stop <= resolved.cutoff_hz : stop >= resolved.cutoff_hz) {
    return refuse(err, lowpass ? "the stopband of a low-pass must lie above its cutoff"
                               : "the stopband of a high-pass must lie below its cutoff");
  }
  const auto order = order_for_stopband(choice, resolved.cutoff_hz, stop, attenuation);
  if (!order) {
    return refuse(err, "no order up to 10 of the " + std::string(name_of(choice.alignment)) +
                           " alignment is " + number_text(attenuation) + " dB down at " +
                           number_text(stop) + " Hz");
  }
  resolved.order = *order;
  choice.stopband_hz = stop;
  if (choice.on_classic_circuit(resolved.order)) return on_classic_circuit(resolved.order);
  resolved.choice = practical_choice(request, choice);
  resolved.supply_v = request.opamp.supply_v.value_or(kDefaultSupplyV);
  return 0;
}

OpAmpRequest opamp_request_for(const ResolvedRequest& resolved, OpAmpRequest opamp) {
  opamp.supply_v = resolved.supply_v;
  return opamp;
}

DesignOutcome design_of(const ResolvedRequest& resolved,
                        const std::filesystem::path& data_directory) {
  if (!resolved.classic_circuit) {
    DesignOutcome outcome =
        build_cascade_design(resolved.order, resolved.cutoff_hz, resolved.state.sheet.tolerance_pct,
                             resolved.choice, data_directory);
    outcome.alignment_note = resolved.alignment_note;
    if (!resolved.opamp_name.empty()) outcome.cascade.opamp_name = resolved.opamp_name;
    outcome.cascade.supply_v = resolved.supply_v.value_or(0);
    return outcome;
  }
  const FilterOrder order = resolved.classic_order;
  DesignOutcome outcome;
  if (!resolved.choice.is_classic_design()) {
    outcome = build_design(order, resolved.state.sheet.cutoff_hz,
                           resolved.state.sheet.tolerance_pct, resolved.choice, data_directory);
    outcome.alignment_note = resolved.alignment_note;
  } else {
    outcome.choice = resolved.choice;
    outcome.order = order;
    outcome.filter_order = static_cast<int>(order);
    outcome.sheet = designed_sheet(order, resolved.state, data_directory);
    outcome.nearest = outcome.sheet;
  }
  outcome.cascade = classic_cascade(order, outcome.sheet, resolved.choice.alignment);
  if (!resolved.opamp_name.empty()) outcome.cascade.opamp_name = resolved.opamp_name;
  outcome.cascade.supply_v = resolved.supply_v.value_or(0);
  return outcome;
}

int design_for_request(const DesignRequest& request, DesignOutcome& outcome, std::ostream& err) {
  ResolvedRequest resolved;
  if (const int refused = resolve_design_request(request, resolved, err)) return refused;
  outcome = design_of(resolved, request.data_directory);
  return 0;
}

}  // namespace zeld
