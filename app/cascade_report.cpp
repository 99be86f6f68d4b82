#include "app/cascade_report.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/design_outcome_output.h"
#include "app/formatted.h"
#include "cascade/prototype.h"
#include "design/value_selection.h"

namespace zeld {
namespace {

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string ordinal(int n) {
  const char* suffix = n == 1 ? "ST" : n == 2 ? "ND" : n == 3 ? "RD" : "TH";
  return std::to_string(n) + suffix;
}

std::string_view type_words(FilterType type) {
  return type == FilterType::Lowpass ? "low-pass" : "high-pass";
}

std::string_view kind_name(SectionKind kind) {
  switch (kind) {
    case SectionKind::Real: return "real";
    case SectionKind::Pair: return "pair";
    case SectionKind::Flat: return "gain";
  }
  return "real";
}

std::string cutoff_line(const DesignOutcome& outcome) {
  const Cascade& cascade = outcome.cascade;
  if (!cascade.ripple_db) return formatted("  Cutoff    %.6g Hz at -3 dB", cascade.cutoff_hz);
  return formatted("  Cutoff    %.6g Hz, the passband edge of %.4g dB ripple; -3 dB at %.6g Hz",
                   cascade.cutoff_hz, *cascade.ripple_db, outcome.cascade_ideal->target_3db_hz);
}

std::string stage_line(const CascadeStage& stage) {
  if (stage.kind == SectionKind::Flat) {
    return formatted("  Stage %-3d non-inverting gain stage, gain %+.6g", stage.number, stage.gain);
  }
  std::string line = formatted("  Stage %-3d %s %s, f0 %.6g Hz", stage.number,
                               std::string(name_of(stage.topology)).c_str(),
                               std::string(kind_name(stage.kind)).c_str(), stage.f0_hz);
  if (stage.q) line += formatted(", Q %.4f", *stage.q);
  return line + formatted(", gain %+.6g", stage.gain);
}

// `text` followed by blanks to `width` characters (not bytes: the units
// hold an omega).
std::string padded(std::string text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

std::string part_text(const CascadePart& part) {
  const ValueText chosen = value_text(part.kind, part.chosen);
  const ValueText ideal = value_text(part.kind, part.ideal);
  return padded(part.designator, 10) + padded(chosen.number + " " + chosen.unit, 12) + "ideal " +
         ideal.number + " " + ideal.unit;
}

struct NamedFigures {
  const char* label;
  const char* key;
  const std::optional<CascadeFigures>* figures;
};

std::vector<NamedFigures> figures_of(const DesignOutcome& outcome) {
  return {{"Ideal", "ideal", &outcome.cascade_ideal},
          {"Nearest", "nearest", &outcome.cascade_nearest},
          {"Best", "best", &outcome.cascade_best}};
}

double shown_percent(double percent) {
  return std::round(percent * 100) / 100 + 0.0;
}

std::string response_line(const char* label, const CascadeFigures& figures) {
  if (!figures.stable) return formatted("  %-9s a stage has no damping: no -3 dB point", label);
  std::string line =
      figures.passband_edge_hz
          ? formatted("  %-9s passband edge at %.6g Hz (%+.2f %%), %s, -3 dB at %.6g Hz", label,
                      *figures.passband_edge_hz, shown_percent(figures.deviation_pct),
                      figures.ripple_db ? formatted("ripple %.3f dB", *figures.ripple_db).c_str()
                                        : "no ripple (one pole)",
                      figures.f_3db_hz)
          : formatted("  %-9s -3 dB at %.6g Hz (%+.2f %%)", label, figures.f_3db_hz,
                      shown_percent(figures.deviation_pct));
  for (const Section& section : figures.sections) {
    if (section.q) line += formatted(", Q %.4f", *section.q);
  }
  return line;
}

nlohmann::ordered_json json_figures(const CascadeFigures& figures) {
  nlohmann::ordered_json qs = nlohmann::ordered_json::array();
  for (const Section& section : figures.sections) {
    if (section.q) qs.push_back(*section.q);
  }
  nlohmann::ordered_json json;
  json["f_3db_hz"] = figures.stable ? nlohmann::ordered_json(figures.f_3db_hz) : nullptr;
  json["deviation_pct"] = figures.stable ? nlohmann::ordered_json(figures.deviation_pct) : nullptr;
  if (figures.passband_edge_hz) {
    json["passband_edge_hz"] = *figures.passband_edge_hz;
    json["ripple_db"] =
        figures.ripple_db ? nlohmann::ordered_json(*figures.ripple_db) : nlohmann::ordered_json();
  }
  json["gain"] = figures.gain;
  json["q"] = qs;
  return json;
}

}  // namespace

ValueText value_text(PartKind kind, double value) {
  struct Scale {
    double least;
    double unit;
    const char* name;
  };
  static constexpr Scale kResistor[] = {{1e6, 1e6, "MΩ"}, {1e3, 1e3, "KΩ"}, {0, 1, "Ω"}};
  static constexpr Scale kCapacitor[] = {{1e-6, 1e-6, "uf"}, {1e-9, 1e-9, "nf"}, {0, 1e-12, "pf"}};
  const auto& scales = kind == PartKind::Resistor ? kResistor : kCapacitor;
  for (const Scale& scale : scales) {
    // Within a relative 1e-6 of the next unit counts as reaching it (1e-6
    // as a single is a shade below 1 uf).
    if (value >= scale.least * (1 - 1e-6) || scale.least == 0) {
      return {formatted("%.4g", value / scale.unit), scale.name};
    }
  }
  return {formatted("%.4g", value), ""};
}

std::string_view cutoff_definition(const Cascade& cascade) {
  return cascade.ripple_db ? "passband edge" : "-3 dB";
}

double signed_gain(const Cascade& cascade, double magnitude) {
  bool inverted = false;
  for (const CascadeStage& stage : cascade.stages) inverted ^= stage.gain < 0;
  return inverted ? -magnitude : magnitude;
}

void add_filter_fields(const DesignOutcome& outcome, nlohmann::ordered_json& json) {
  const Cascade& cascade = outcome.cascade;
  json["type"] = name_of(cascade.type);
  json["alignment"] = name_of(cascade.alignment);
  json["ripple_db"] =
      cascade.ripple_db ? nlohmann::ordered_json(*cascade.ripple_db) : nlohmann::ordered_json();
  json["topology"] = name_of(outcome.choice.topology);
  json["gain"] = signed_gain(cascade, outcome.choice.gain);
  json["cutoff_definition"] = cutoff_definition(cascade);
}

nlohmann::ordered_json stages_json(const Cascade& cascade) {
  nlohmann::ordered_json stages = nlohmann::ordered_json::array();
  for (const CascadeStage& stage : cascade.stages) {
    nlohmann::ordered_json entry;
    entry["stage"] = stage.number;
    entry["kind"] = kind_name(stage.kind);
    entry["topology"] = name_of(stage.topology);
    entry["f0_hz"] = stage.kind == SectionKind::Flat ? nlohmann::ordered_json()
                                                     : nlohmann::ordered_json(stage.f0_hz);
    entry["q"] = stage.q ? nlohmann::ordered_json(*stage.q) : nlohmann::ordered_json();
    entry["gain"] = stage.gain;
    entry["parts"] = stage.parts;
    entry["opamp"] = stage.opamp;
    stages.push_back(entry);
  }
  return stages;
}

std::vector<std::string> cascade_report_lines(const DesignOutcome& outcome) {
  const Cascade& cascade = outcome.cascade;
  std::vector<std::string> lines;
  lines.push_back("ZELD - " + ordinal(cascade.order()) + " ORDER " +
                  upper(name_of(cascade.alignment)) + " " + upper(type_words(cascade.type)) +
                  " ACTIVE OP-AMP FILTER");
  lines.push_back(design_line(outcome));
  lines.push_back(formatted("  Filter    %s, %s, gain %+.6g V/V",
                            std::string(type_words(cascade.type)).c_str(),
                            std::string(name_of(outcome.choice.topology)).c_str(),
                            signed_gain(cascade, outcome.choice.gain)));
  lines.push_back(cutoff_line(outcome));
  for (const CascadeStage& stage : cascade.stages) lines.push_back(stage_line(stage));
  for (const CascadeStage& stage : cascade.stages) {
    std::string lead = formatted("  Stage %-3d ", stage.number);
    for (const std::string& designator : stage.parts) {
      lines.push_back(lead + part_text(*cascade.part(designator)));
      lead = std::string(lead.size(), ' ');
    }
    lines.push_back(lead + formatted("%-9s %s", stage.opamp.c_str(), cascade.opamp_name.c_str()));
  }
  lines.push_back(cascade.supply_v > 0 ? formatted("  Supply    +-%g V", cascade.supply_v)
                                       : std::string("  Vcc/ee   +-5 to 22 Vdc"));
  for (const NamedFigures& named : figures_of(outcome)) {
    if (*named.figures) lines.push_back(response_line(named.label, **named.figures));
  }
  return lines;
}

std::string cascade_report_json(const DesignOutcome& outcome) {
  const Cascade& cascade = outcome.cascade;
  nlohmann::ordered_json json;
  json["order"] = cascade.order();
  json["cutoff_hz"] = cascade.cutoff_hz;
  json["tolerance_pct"] = outcome.sheet.tolerance_pct;
  json["resistor_table"] = resistor_table_name(outcome.sheet.tolerance_pct);
  add_filter_fields(outcome, json);
  json["f_3db_hz"] = outcome.cascade_ideal->target_3db_hz;
  if (!outcome.alignment_note.empty()) json["alignment_note"] = outcome.alignment_note;
  json["fit"] = name_of(outcome.choice.fit);
  json["capacitors"] = name_of(outcome.choice.capacitors);
  // Each stage at its own impedance: no one level to name.
  json["resistance_ohms"] = outcome.choice.impedance_per_stage
                                ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json(outcome.choice.resistance_ohms);
  json["impedance"] = outcome.choice.impedance_per_stage ? "per stage" : "level";
  json["gain_stages"] = name_of(outcome.choice.gain_stages);
  json["supply_v"] = cascade.supply_v > 0 ? nlohmann::ordered_json(cascade.supply_v)
                                          : nlohmann::ordered_json();
  json["stages"] = stages_json(cascade);
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (const CascadePart& part : cascade.parts) {
    const ValueText text = value_text(part.kind, part.chosen);
    nlohmann::ordered_json entry;
    entry["label"] = part.designator;
    entry["stage"] = part.stage;
    entry["ideal"] = part.ideal;
    entry["chosen"] = part.chosen;
    entry["text"] = text.number;
    entry["unit"] = text.unit;
    entry["nets"] = {part.net_a, part.net_b};
    parts.push_back(entry);
  }
  json["parts"] = parts;
  nlohmann::ordered_json response = nlohmann::ordered_json::object();
  for (const NamedFigures& named : figures_of(outcome)) {
    if (*named.figures) response[named.key] = json_figures(**named.figures);
  }
  json["response"] = response;
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zeld
