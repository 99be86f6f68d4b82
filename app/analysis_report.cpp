#include "app/analysis_report.h"

#include "app/time_noise_report.h"
#include "app/ascii_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/ascii_output.h"
#include "app/cascade_report.h"
#include "app/design_warnings_output.h"
#include "app/help_text.h"
#include "app/filter_description.h"
#include "app/formatted.h"
#include "app/ten_digit_text.h"

namespace zeld {
namespace {

std::string opamp_text(const GivenOpAmp& given) {
  const OpAmpModel& model = given.model;
  const std::string slew =
      given.slew_v_per_us ? formatted(", slew %.6g V/us", *given.slew_v_per_us) : "";
  if (model.is_ideal()) return "ideal op-amp" + (slew.empty() ? "" : " (" + slew.substr(2) + ")");
  const std::string a0 = std::isinf(model.a0) ? "unbounded" : formatted("%.6g", model.a0);
  const std::string gbw =
      std::isinf(model.gbw_hz) ? "unbounded" : formatted("%.6g Hz", model.gbw_hz);
  const std::string kind = given.name.empty() ? "single-pole" : given.name + " single-pole";
  return kind + " op-amp (A0 " + a0 + ", GBW " + gbw + slew + ")";
}

// The figure of a single-pole op-amp that bounds the circuit: its
// gain-bandwidth product, or its open-loop gain where the bandwidth is
// unbounded.
// What limits the op-amp at the cutoff: its bandwidth where its open-loop
// gain has fallen to GBW / f there, its open-loop gain where that is still
// flat (a dominant pole, GBW / A0, above the cutoff, or no bound at all).
std::string bounding_figure(const OpAmpModel& model, double cutoff_hz) {
  if (std::isinf(model.gbw_hz) || model.a0 < model.gbw_hz / cutoff_hz) {
    return formatted("A0 %.6g", model.a0);
  }
  return formatted("GBW %.6g Hz", model.gbw_hz);
}

const char* verdict(bool ok) {
  return ok ? "pass" : "fail";
}

nlohmann::ordered_json optional_bool(const std::optional<bool>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// What the op-amps must do, and the given one's verdict.
void write_needs_text(const AnalysisReport& report, std::ostream& out) {
  const OpAmpNeeds& needs = report.needs;
  out << formatted("%-24s%.6g Hz (the chosen values' -3 dB point within 1 %%)\n", "required GBW",
                   needs.required_gbw_hz);
  for (const StageNeeds& stage : needs.stages) {
    const std::string gbw =
        stage.required_gbw_hz ? formatted("GBW %.6g Hz, ", *stage.required_gbw_hz) : "";
    out << formatted("%-24s%sslew rate %.4g V/us (%g Vpp)\n", (stage.opamp + " needs").c_str(),
                     gbw.c_str(), stage.required_slew_v_per_us, needs.swing_vpp);
  }
  if (report.given.supply_v) {
    std::string line = formatted("%-24s+-%g V, a swing of %g Vpp", "supply", *report.given.supply_v,
                                 report.given.swing_vpp);
    if (report.given.supply_min_v) {
      line += formatted(" (%s runs on %g to %g V: %s)", report.given.name.c_str(),
                        *report.given.supply_min_v, *report.given.supply_max_v,
                        verdict(!report.given.supply_outside_range()));
    }
    out << line << '\n';
  }
  if (!needs.gbw_ok && !needs.slew_ok) return;
  const std::string& name = report.given.name;
  std::string line = formatted("%-24s", (name.empty() ? "op-amp" : "op-amp " + name).c_str());
  if (needs.gbw_ok) {
    line += formatted("GBW %.6g Hz: %s", report.given.model.gbw_hz, verdict(*needs.gbw_ok));
  }
  if (needs.slew_ok) {
    line += formatted("%sslew rate %.6g V/us: %s", needs.gbw_ok ? "; " : "",
                      *report.given.slew_v_per_us, verdict(*needs.slew_ok));
  }
  out << line << '\n';
}

nlohmann::ordered_json stages_json(const OpAmpNeeds& needs) {
  nlohmann::ordered_json stages = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < needs.stages.size(); ++k) {
    const StageNeeds& stage = needs.stages[k];
    stages.push_back(
        {{"stage", k + 1},
         {"opamp", stage.opamp},
         {"required_gbw_hz", stage.required_gbw_hz ? nlohmann::ordered_json(*stage.required_gbw_hz)
                                                   : nlohmann::ordered_json(nullptr)},
         {"gbw_ok", optional_bool(stage.gbw_ok)},
         {"required_slew_v_per_us", stage.required_slew_v_per_us},
         {"slew_ok", optional_bool(stage.slew_ok)}});
  }
  return stages;
}

// One row: a label and a column per value set, the last one unpadded.
void row(std::ostream& out, const std::string& label, const std::vector<std::string>& cells) {
  std::string line = formatted("%-24s", label.c_str());
  for (std::size_t k = 0; k + 1 < cells.size(); ++k) line += formatted("%-18s", cells[k].c_str());
  out << line << cells.back() << '\n';
}

nlohmann::ordered_json optional_number(double value) {
  return std::isinf(value) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

std::string multiple_key(double multiple) {
  return formatted("%gx", multiple);
}

// The figures of a value set; `three_order` keeps the keys of the reports of
// the unity-gain low-pass orders 1 to 3 (dc_gain_db), the others name the
// pass band's gain and a rippling one's edge and ripple.
nlohmann::ordered_json figures_json(const Figures& figures, bool three_order) {
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const Section& section : figures.sections) {
    nlohmann::ordered_json entry;
    entry["kind"] = section.kind == SectionKind::Real ? "real" : "pair";
    entry["f0_hz"] = section.f0_hz;
    entry["q"] = section.q ? nlohmann::ordered_json(*section.q) : nullptr;
    sections.push_back(entry);
  }
  nlohmann::ordered_json json;
  json["f_3db_hz"] = figures.f_3db_hz;
  json["deviation_pct"] = figures.deviation_pct;
  if (three_order) {
    json["dc_gain_db"] = figures.passband_gain_db;
  } else {
    json["passband_gain_db"] = figures.passband_gain_db;
    if (figures.passband_edge_hz) json["passband_edge_hz"] = *figures.passband_edge_hz;
    if (figures.ripple_db) json["ripple_db"] = *figures.ripple_db;
  }
  nlohmann::ordered_json gains = nlohmann::ordered_json::object();
  for (const StopbandGain& gain : figures.stopband)
    gains[multiple_key(gain.multiple)] = gain.gain_db;
  json["gain_db"] = gains;
  json["sections"] = sections;
  return json;
}

nlohmann::ordered_json percentiles_json(const Percentiles& p) {
  return {{"min", p.min}, {"p0_5", p.p0_5},   {"p5", p.p5},  {"p50", p.p50},
          {"p95", p.p95}, {"p99_5", p.p99_5}, {"max", p.max}};
}

void write_percentile_row(std::ostream& out, const char* label, const Percentiles& p,
                          const char* format) {
  out << formatted("%-20s", label);
  for (const double value : {p.min, p.p0_5, p.p5, p.p50, p.p95, p.p99_5, p.max}) {
    out << formatted(format, value);
  }
  out << '\n';
}

void write_spread_text(const AnalysisReport& report, std::ostream& out) {
  const SpreadFigures& spread = *report.spread;
  out << '\n'
      << formatted(
             "Spread of the chosen values over %d samples (seed %llu; resistors %g %%, "
             "capacitors %g %%)\n",
             spread.samples, static_cast<unsigned long long>(report.seed),
             report.resistor_class_pct, report.cap_tolerance_pct)
      << formatted("%-20s%11s%11s%11s%11s%11s%11s%11s\n", "", "min", "0.5 %", "5 %", "50 %", "95 %",
                   "99.5 %", "max");
  write_percentile_row(out, "-3 dB frequency, Hz", spread.f_3db_hz, "%11.5g");
  write_percentile_row(out, "gain at cutoff, dB", spread.gain_db_at_cutoff, "%11.4f");
  out << formatted("Worst-case corners (%d%s): -3 dB frequency from %.6g Hz to %.6g Hz\n",
                   spread.corners, spread.every_corner ? "" : ", by sensitivity",
                   spread.corner_f_3db_min_hz, spread.corner_f_3db_max_hz);
}

}  // namespace

void write_analysis_text(const AnalysisReport& report, std::ostream& out) {
  const bool three_order = in_three_order_form(report.cascade);
  const int width = output_width();
  // Each figure held to its unit where the line breaks.
  std::string definition(cutoff_definition(report.cascade));
  for (char& c : definition) c = c == ' ' ? kUnbreakable : c;
  const std::string title =
      filter_title(report.cascade) + ", cutoff " +
      formatted("%.6g%cHz", report.cutoff_hz, kUnbreakable) +
      (three_order ? "" : " (" + definition + ")") +
      formatted(", %g%c%% resistors, ", report.resistor_class_pct, kUnbreakable) +
      opamp_text(report.given);
  out << wrapped_sentence("", title, width, 0);
  if (!report.design.empty()) out << wrapped_sentence("Design: ", report.design, width, 8);
  if (!report.opamp_choice.empty()) {
    out << wrapped_sentence("Op-amp: ", report.opamp_choice, width, 8);
  }
  // The ideal and chosen values; with the best fit ideal, nearest and best.
  std::vector<const Figures*> sets{&report.ideal, &report.chosen};
  std::vector<std::string> heads{"ideal values", "chosen values"};
  if (report.nearest) {
    sets.insert(sets.begin() + 1, &*report.nearest);
    heads = {"ideal values", "nearest values", "best values"};
  }
  const auto cells = [&](const auto& cell_of) {
    std::vector<std::string> texts;
    for (const Figures* figures : sets) texts.push_back(cell_of(*figures));
    return texts;
  };
  row(out, "", heads);
  const Figures& i = report.ideal;
  const Figures& c = report.chosen;
  const auto hz = [](double f) { return formatted("%.6g Hz", f); };
  const auto db = [](double g) { return formatted("%.2f dB", g); };
  row(out, "-3 dB frequency", cells([&](const Figures& f) { return hz(f.f_3db_hz); }));
  row(out, "deviation",
      cells([](const Figures& f) { return formatted("%+.3f %%", f.deviation_pct); }));
  if (!three_order) {
    if (i.passband_edge_hz) {
      row(out, "passband edge", cells([&](const Figures& f) { return hz(*f.passband_edge_hz); }));
      row(out, "ripple",
          cells([](const Figures& f) {
            return f.ripple_db ? formatted("%.3f dB", *f.ripple_db) : "none, one pole";
          }));
    }
    // Rounded to the digits shown, without a minus sign on zero.
    row(out, "passband gain", cells([](const Figures& f) {
          return formatted("%.3f dB", std::round(f.passband_gain_db * 1000) / 1000 + 0.0);
        }));
  }
  std::size_t shared_sections = i.sections.size();
  for (const Figures* figures : sets) {
    shared_sections = std::min(shared_sections, figures->sections.size());
  }
  for (std::size_t k = 0; k < shared_sections; ++k) {
    const bool real = i.sections[k].kind == SectionKind::Real;
    const std::string name = formatted("section %zu, %s", k + 1, real ? "real pole" : "pair");
    row(out, name + " f0", cells([&](const Figures& f) { return hz(f.sections[k].f0_hz); }));
    if (!real) {
      row(out, name + " Q",
          cells([&](const Figures& f) { return formatted("%.4f", *f.sections[k].q); }));
    }
  }
  for (std::size_t k = 0; k < i.stopband.size(); ++k) {
    row(out, "gain at " + multiple_key(i.stopband[k].multiple) + " cutoff",
        cells([&](const Figures& f) { return db(f.stopband[k].gain_db); }));
  }
  write_time_and_noise_text(report, out);
  write_needs_text(report, out);
  std::string miss = tolerance_miss(c.deviation_pct, report.resistor_class_pct);
  if (!miss.empty() && report.ideal_opamp_deviation_pct &&
      std::fabs(*report.ideal_opamp_deviation_pct) <= report.resistor_class_pct) {
    miss = formatted(
        "The chosen parts miss the requested cutoff by %.2f %%, more than the %g %% resistor "
        "tolerance: %s (%s) causes it; with ideal op-amps they miss by %.2f %%.",
        std::fabs(c.deviation_pct), report.resistor_class_pct, report.given.label().c_str(),
        bounding_figure(report.opamp, report.cutoff_hz).c_str(),
        std::fabs(*report.ideal_opamp_deviation_pct));
  }
  if (!miss.empty()) out << wrapped_sentence("", miss, output_width(), 0);
  write_warning_lines(report.warnings, out);
  if (report.spread) write_spread_text(report, out);
  write_tolerance_text(report.tolerance, out);
}

std::string tolerance_miss(double deviation_pct, double resistor_class_pct) {
  if (std::fabs(deviation_pct) <= resistor_class_pct) return {};
  return formatted(
      "The chosen parts miss the requested cutoff by %.2f %%, more than the %g %% resistor "
      "tolerance.",
      std::fabs(deviation_pct), resistor_class_pct);
}

nlohmann::ordered_json analysis_json(const AnalysisReport& report) {
  const bool three_order = in_three_order_form(report.cascade);
  nlohmann::ordered_json json;
  json["order"] = report.cascade.order();
  if (!three_order) {
    json["type"] = report.cascade.type == FilterType::Lowpass ? "lowpass" : "highpass";
    json["alignment"] = alignment_key(report.cascade.alignment);
    json["ripple_db"] = report.cascade.ripple_db ? nlohmann::ordered_json(*report.cascade.ripple_db)
                                                 : nlohmann::ordered_json(nullptr);
    json["topology"] = topology_key(report.cascade);
    json["gain"] = signed_gain(report.cascade, report.requested_gain);
    json["cutoff_definition"] = cutoff_definition(report.cascade);
  }
  json["cutoff_hz"] = report.cutoff_hz;
  json["tolerance_pct"] = report.tolerance_pct;
  json["resistor_tolerance_pct"] = report.resistor_class_pct;
  json["opamp"] = {{"model", report.opamp.is_ideal() ? "ideal" : "single-pole"},
                   {"gbw_hz", optional_number(report.opamp.gbw_hz)},
                   {"a0", optional_number(report.opamp.a0)},
                   {"name", report.given.name.empty() ? nlohmann::ordered_json(nullptr)
                                                      : nlohmann::ordered_json(report.given.name)},
                   {"slew_v_per_us", report.given.slew_v_per_us
                                         ? nlohmann::ordered_json(*report.given.slew_v_per_us)
                                         : nlohmann::ordered_json(nullptr)},
                   {"swing_vpp", report.given.swing_vpp},
                   {"gbw_ok", optional_bool(report.needs.gbw_ok)},
                   {"slew_ok", optional_bool(report.needs.slew_ok)}};
  if (!report.opamp_choice.empty()) json["opamp"]["choice"] = report.opamp_choice;
  // The supply where one is named (every design beyond the classic circuits).
  if (report.given.supply_v) {
    json["opamp"]["supply_v"] = *report.given.supply_v;
    json["opamp"]["supply_ok"] = report.given.supply_min_v
                                     ? nlohmann::ordered_json(!report.given.supply_outside_range())
                                     : nlohmann::ordered_json();
  }
  json["ideal"] = figures_json(report.ideal, three_order);
  json["chosen"] = figures_json(report.chosen, three_order);
  if (report.nearest) json["nearest"] = figures_json(*report.nearest, three_order);
  add_time_and_noise_json(report, json);
  json["required_gbw_hz"] = report.needs.required_gbw_hz;
  json["stages"] = stages_json(report.needs);
  if (report.spread) {
    const SpreadFigures& spread = *report.spread;
    json["spread"] = {
        {"samples", spread.samples},
        {"seed", report.seed},
        {"cap_tolerance_pct", report.cap_tolerance_pct},
        {"resistor_tolerance_pct", report.resistor_class_pct},
        {"f_3db_hz", percentiles_json(spread.f_3db_hz)},
        {"gain_db_at_cutoff", percentiles_json(spread.gain_db_at_cutoff)},
        {"corners",
         {{"count", spread.corners},
          {"f_3db_hz",
           {{"min", spread.corner_f_3db_min_hz}, {"max", spread.corner_f_3db_max_hz}}}}}};
    if (!spread.every_corner) json["spread"]["corners"]["method"] = "sensitivity";
  }
  add_tolerance_json(report.tolerance, json);
  json["warnings"] = warnings_json(report.warnings);
  return json;
}

// Each number as printf's %.10g writes it, without the locale and the format
// string parsed per number.
void write_sweep_csv(LogSweep& ideal, LogSweep& chosen, std::ostream& out) {
  out << "f_hz,ideal_gain_db,ideal_phase_deg,chosen_gain_db,chosen_phase_deg\n";
  // Whole rows gathered in a buffer of 8 KiB, written out as it fills.
  constexpr std::size_t kRowLength = 5 * kTenDigitTextLength;
  char buffer[8192];
  char* end = buffer;
  SweepPoint i{};
  SweepPoint c{};
  while (ideal.next(i) && chosen.next(c)) {
    if (end + kRowLength > buffer + sizeof buffer) {
      out.write(buffer, end - buffer);
      end = buffer;
    }
    for (const double value : {i.f_hz, i.gain_db, i.phase_deg, c.gain_db, c.phase_deg}) {
      end = write_ten_digits(end, value);
      *end++ = ',';
    }
    end[-1] = '\n';
  }
  out.write(buffer, end - buffer);
}

void write_sweep_json(const nlohmann::ordered_json& report, LogSweep& ideal, LogSweep& chosen,
                      std::ostream& out) {
  // The report without its closing brace, then the points one by one, each
  // laid out as dump(2) lays out an array's object two levels in.
  std::string head =
      json_for(out, report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  head.erase(head.rfind('}'));
  while (!head.empty() && head.back() == '\n') head.pop_back();
  out << head << (report.empty() ? "\n" : ",\n") << "  \"sweep\": [";
  SweepPoint i{};
  SweepPoint c{};
  bool first = true;
  std::string text;
  std::string indented;
  while (ideal.next(i) && chosen.next(c)) {
    const nlohmann::ordered_json point = {{"f_hz", i.f_hz},
                                          {"ideal_gain_db", i.gain_db},
                                          {"ideal_phase_deg", i.phase_deg},
                                          {"chosen_gain_db", c.gain_db},
                                          {"chosen_phase_deg", c.phase_deg}};
    text = point.dump(2);
    indented.assign(first ? "\n    " : ",\n    ");
    for (const char ch : text) {
      indented += ch;
      if (ch == '\n') indented += "    ";
    }
    out.write(indented.data(), static_cast<std::streamsize>(indented.size()));
    first = false;
  }
  out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace zeld
