#include "app/design_outcome_output.h"

#include <cmath>
#include <cstdio>

#include "app/help_text.h"

namespace zeld {
namespace {

struct NamedFigures {
  const char* label;  // the report's label column
  const char* key;    // the JSON key
  const std::optional<Figures>* figures;
};

std::vector<NamedFigures> figures_of(const DesignOutcome& outcome) {
  return {{"Ideal", "ideal", &outcome.ideal},
          {"Nearest", "nearest", &outcome.nearest_fit},
          {"Best", "best", &outcome.best_fit}};
}

// Rounded to the two decimals shown, without a minus sign on zero.
double shown_percent(double percent) {
  return std::round(percent * 100) / 100 + 0.0;
}

std::vector<double> pair_qs(const Figures& figures) {
  std::vector<double> qs;
  for (const Section& section : figures.sections) {
    if (section.q) qs.push_back(*section.q);
  }
  return qs;
}

}  // namespace

std::string design_line(const DesignOutcome& outcome) {
  std::string line = describe(outcome.choice);
  if (!outcome.alignment_note.empty()) {
    // After "<alignment> alignment": why it was taken, the alignment named
    // once.
    const std::string alignment = std::string(name_of(outcome.choice.alignment)) + " alignment";
    std::string why = outcome.alignment_note;
    const std::string taken = std::string(name_of(outcome.choice.alignment)) + " taken: ";
    if (why.starts_with(taken)) why = why.substr(taken.size());
    line.insert(alignment.size(), " (" + why + ")");
  }
  // Wrapped under its own first word; the last line end left to the caller.
  std::string text = wrapped_sentence("  Design    ", line, output_width(), 12);
  text.pop_back();
  return text;
}

std::vector<std::string> response_lines(const DesignOutcome& outcome) {
  std::vector<std::string> lines;
  for (const NamedFigures& named : figures_of(outcome)) {
    if (!*named.figures) continue;
    const Figures& figures = **named.figures;
    char line[160];
    std::snprintf(line, sizeof line, "  %-9s -3 dB at %.6g Hz (%+.2f %%)", named.label,
                  figures.f_3db_hz, shown_percent(figures.deviation_pct));
    std::string text = line;
    for (const double q : pair_qs(figures)) {
      std::snprintf(line, sizeof line, ", Q %.4f", q);
      text += line;
    }
    lines.push_back(text);
  }
  if (!outcome.analysis_fault.empty()) lines.push_back("  Analysis  " + outcome.analysis_fault);
  return lines;
}

void add_design_fields(const DesignOutcome& outcome, nlohmann::ordered_json& design) {
  design["alignment"] = name_of(outcome.choice.alignment);
  design["fit"] = name_of(outcome.choice.fit);
  design["capacitors"] = name_of(outcome.choice.capacitors);
  design["resistance_ohms"] = outcome.choice.resistance_ohms;
  nlohmann::ordered_json response = nlohmann::ordered_json::object();
  for (const NamedFigures& named : figures_of(outcome)) {
    if (!*named.figures) continue;
    const Figures& figures = **named.figures;
    response[named.key] = {{"f_3db_hz", figures.f_3db_hz},
                           {"deviation_pct", figures.deviation_pct},
                           {"q", pair_qs(figures)}};
  }
  if (!outcome.analysis_fault.empty()) response["fault"] = outcome.analysis_fault;
  design["response"] = response;
}

}  // namespace zeld
