#include "app/design_warnings_output.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "alternatives/value_ladder.h"
#include "analysis/classic_cascade.h"
#include "app/analyze_command.h"
#include "app/help_text.h"
#include "analysis/circuit.h"
#include "opamp/opamp_requirements.h"
#include "analysis/analysis_error.h"
#include "checks/stage_warnings.h"
#include "design/design_constants.h"
#include "design/standard_value_table.h"
#include "design/value_selection.h"

namespace zeld {
namespace {

TableEnds ends_of(const std::filesystem::path& data_directory, const TableFile& file) {
  const StandardValueTable table(data_directory / std::string(file.name), file.record_length);
  return {table.record_value(1), table.record_value(table.record_count())};
}

}  // namespace

std::vector<CascadePart> sheet_parts(FilterOrder order, const DesignSheet& sheet) {
  std::vector<CascadePart> parts;
  const auto add = [&parts](char letter, PartKind kind, int count, const auto& ideal,
                            const auto& chosen) {
    for (int k = 1; k <= count; ++k) {
      CascadePart part;
      part.designator = letter + std::to_string(k);
      part.kind = kind;
      part.ideal = ideal[k];
      part.chosen = chosen[k];
      parts.push_back(part);
    }
  };
  add('R', PartKind::Resistor, resistor_count(order), sheet.ideal_r, sheet.chosen_r);
  add('C', PartKind::Capacitor, capacitor_count(order), sheet.ideal_c, sheet.chosen_c);
  return parts;
}

std::vector<DesignWarning> sheet_part_warnings(FilterOrder order, const DesignSheet& sheet,
                                               const std::filesystem::path& data_directory) {
  std::vector<DesignWarning> warnings;
  add_part_warnings(sheet_parts(order, sheet),
                    ends_of(data_directory, resistor_table_for(sheet.tolerance_pct)),
                    ends_of(data_directory, kCapacitors), warnings);
  return warnings;
}

std::vector<DesignWarning> design_warnings(const Cascade& cascade, float tolerance_pct,
                                           const std::filesystem::path& data_directory,
                                           double chosen_f_3db_hz, double class_pct,
                                           const OpAmpNeeds& needs, const GivenOpAmp& opamp) {
  std::vector<DesignWarning> warnings;
  add_part_warnings(cascade.parts, ends_of(data_directory, resistor_table_for(tolerance_pct)),
                    ends_of(data_directory, kCapacitors), warnings, cascade.opamps);
  add_miss_warning(chosen_f_3db_hz, cascade.cutoff_hz, class_pct, warnings);
  add_opamp_warnings(needs, opamp, warnings);
  return warnings;
}

std::vector<DesignWarning> design_warnings(FilterOrder order, const DesignSheet& sheet,
                                           const std::filesystem::path& data_directory,
                                           double chosen_f_3db_hz, double class_pct,
                                           const OpAmpNeeds& needs, const GivenOpAmp& opamp) {
  return design_warnings(classic_cascade(order, sheet), sheet.tolerance_pct, data_directory,
                         chosen_f_3db_hz, class_pct, needs, opamp);
}

void add_cascade_opamp_warnings(const Cascade& cascade, const GivenOpAmp& opamp,
                                std::vector<DesignWarning>& warnings) {
  try {
    add_headroom_warning(headroom(make_circuit(cascade, ValueSet::Chosen), opamp.model,
                                  opamp.swing_vpp, cascade.cutoff_hz),
                         warnings);
  } catch (const AnalysisError&) {
  }
  if (!opamp.given()) return;
  OpAmpNeeds needs;
  try {
    needs = opamp_needs(make_circuit(cascade, ValueSet::Chosen), opamp, cascade.cutoff_hz);
  } catch (const AnalysisError&) {
    // No -3 dB point to hold: the supply alone is checked.
  }
  add_opamp_warnings(needs, opamp, warnings);
}

void add_cascade_stage_warnings(const Cascade& cascade, std::vector<DesignWarning>& warnings) {
  std::vector<StageFacts> facts;
  for (const CascadeStage& stage : cascade.stages) {
    const QSensitivity q = stage_q_sensitivity(cascade, stage, ValueSet::Chosen);
    const StageGoal goal{2 * std::numbers::pi * stage.f0_hz, stage.q.value_or(0),
                         std::fabs(stage.gain)};
    facts.push_back({q.largest, q.part, topology_of(stage).least_capacitor_ratio(goal)});
  }
  add_stage_warnings(cascade, facts, warnings);
}

std::vector<DesignWarning> cascade_design_warnings(const DesignOutcome& outcome,
                                                   const std::filesystem::path& data_directory,
                                                   bool resistance_given) {
  const float tolerance = outcome.sheet.tolerance_pct;
  const StandardValueTable capacitor_table(data_directory / std::string(kCapacitors.name),
                                           kCapacitors.record_length);
  const ValueLadder series =
      ValueLadder::capacitor_series(capacitor_table, outcome.choice.capacitors);
  std::vector<DesignWarning> warnings;
  add_part_warnings(outcome.cascade.parts, ends_of(data_directory, resistor_table_for(tolerance)),
                    {series.values().front(), series.values().back()}, warnings,
                    outcome.cascade.opamps);
  if (resistance_given) {
    add_resistance_warning(outcome.choice.resistance_ohms, kMinimumCapacitance,
                           outcome.cascade.parts, warnings);
  }
  const auto& chosen = outcome.cascade_best ? outcome.cascade_best : outcome.cascade_nearest;
  if (chosen && std::isfinite(chosen->f_3db_hz)) {
    const double class_pct = resistor_class_pct(tolerance);
    // Where the cutoff names a passband edge, the edge is what misses it.
    if (chosen->passband_edge_hz) {
      add_miss_warning(*chosen->passband_edge_hz, outcome.cascade.cutoff_hz, class_pct, warnings);
    } else {
      add_miss_warning(chosen->f_3db_hz, chosen->target_3db_hz, class_pct, warnings);
    }
    add_response_warnings(
        response_shape(*chosen, outcome.cascade.type, outcome.cascade.ripple_db), class_pct,
        warnings);
  }
  add_cascade_stage_warnings(outcome.cascade, warnings);
  return warnings;
}

ResponseShape response_shape(const Figures& figures, std::optional<double> asked_ripple_db) {
  ResponseShape shape;
  shape.type = figures.type;
  shape.f_3db_hz = figures.f_3db_hz;
  if (figures.dip) {
    shape.dip_from_hz = figures.dip->from_hz;
    shape.dip_to_hz = figures.dip->to_hz;
    shape.dip_lowest_hz = figures.dip->lowest_hz;
    shape.dip_lowest_db = figures.dip->lowest_db;
  }
  shape.ripple_db = figures.ripple_db;
  shape.asked_ripple_db = asked_ripple_db;
  return shape;
}

ResponseShape response_shape(const CascadeFigures& figures, FilterType type,
                             std::optional<double> asked_ripple_db) {
  Figures as_figures;
  as_figures.type = type;
  as_figures.f_3db_hz = figures.f_3db_hz;
  as_figures.dip = figures.dip;
  as_figures.ripple_db = figures.ripple_db;
  return response_shape(as_figures, asked_ripple_db);
}

void write_warning_lines(const std::vector<DesignWarning>& warnings, std::ostream& out) {
  const int width = output_width();
  for (const DesignWarning& warning : warnings) {
    out << wrapped_sentence("Warning: ", warning.text, width, 9);
  }
}

nlohmann::ordered_json warnings_json(const std::vector<DesignWarning>& warnings) {
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const DesignWarning& warning : warnings) {
    json.push_back({{"code", warning.code},
                    {"part", warning.part.empty() ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(warning.part)},
                    {"text", warning.text}});
  }
  return json;
}

}  // namespace zeld
