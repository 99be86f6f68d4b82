#include "alternatives/alternative_design.h"

#include "alternatives/alignment.h"
#include "alternatives/best_fit.h"
#include "alternatives/value_ladder.h"
#include "analysis/analysis_error.h"
#include "analysis/classic_cascade.h"
#include "design/standard_value_table.h"
#include "design/value_selection.h"

namespace zeld {
namespace {

StandardValueTable open_table(const std::filesystem::path& directory, const TableFile& file) {
  return StandardValueTable(directory / file.name, file.record_length);
}

// Each stage's capacitors from the series, the feedback capacitor of a pair
// the first value that leaves room for the target Q (Cf >= 4 Q^2 Cg); then
// the resistors computed for them.
void capacitors_first(FilterOrder order, const std::vector<SectionTarget>& targets,
                      const ValueLadder& series, DesignSheet& sheet) {
  const auto& stages = stages_of(order);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const StageParts& stage = stages[i];
    const float c_ground = series.nearest(sheet.ideal_c[stage.c_ground]);
    sheet.ideal_c[stage.c_ground] = c_ground;
    if (stage.kind == SectionKind::Pair) {
      const double q = targets[i].q;
      sheet.ideal_c[stage.c_feedback] = series.first_at_least(4 * q * q * c_ground);
    }
  }
  resistors_for_capacitors(order, targets, sheet);
}

void choose_nearest(FilterOrder order, const ValueLadder& resistors, const ValueLadder& capacitors,
                    DesignSheet& sheet) {
  for (int k = 1; k <= resistor_count(order); ++k) {
    sheet.chosen_r[k] = resistors.nearest(sheet.ideal_r[k]);
  }
  for (int k = 1; k <= capacitor_count(order); ++k) {
    sheet.chosen_c[k] = capacitors.nearest(sheet.ideal_c[k]);
  }
}

PartCandidates candidates_around(FilterOrder order, const DesignSheet& sheet,
                                 const ValueLadder& resistors, const ValueLadder& capacitors,
                                 bool capacitors_fixed) {
  PartCandidates candidates;
  const int resistor_steps = search_steps(resistors);
  const int capacitor_steps = search_steps(capacitors);
  for (int k = 1; k <= resistor_count(order); ++k) {
    candidates.r[k] = resistors.neighbourhood(sheet.ideal_r[k], resistor_steps);
  }
  for (int k = 1; k <= capacitor_count(order); ++k) {
    candidates.c[k] = capacitors_fixed
                          ? std::vector<float>{sheet.chosen_c[k]}
                          : capacitors.neighbourhood(sheet.ideal_c[k], capacitor_steps);
  }
  return candidates;
}

void analyse(DesignOutcome& outcome) {
  try {
    const Alignment alignment = outcome.choice.alignment;
    const Cascade cascade = classic_cascade(outcome.order, outcome.sheet, alignment);
    outcome.ideal = circuit_figures(cascade, ValueSet::Ideal);
    outcome.nearest_fit = circuit_figures(
        classic_cascade(outcome.order, outcome.nearest, alignment), ValueSet::Chosen);
    if (outcome.choice.fit == Fit::Best)
      outcome.best_fit = circuit_figures(cascade, ValueSet::Chosen);
  } catch (const AnalysisError& fault) {
    outcome.analysis_fault = fault.what();
  }
}

}  // namespace

DesignOutcome build_design(FilterOrder order, float cutoff_hz, float tolerance_pct,
                           const DesignChoice& choice,
                           const std::filesystem::path& data_directory) {
  DesignOutcome outcome;
  outcome.choice = choice;
  outcome.order = order;
  DesignSheet sheet = ideal_design(choice.alignment, order, cutoff_hz, choice.resistance_ohms);
  sheet.tolerance_pct = tolerance_pct;
  const auto targets = section_targets(choice.alignment, order, cutoff_hz);

  const ValueLadder resistors =
      ValueLadder::of_table(open_table(data_directory, resistor_table_for(tolerance_pct)));
  const StandardValueTable capacitor_table = open_table(data_directory, kCapacitors);
  const bool series_first = choice.capacitors != CapacitorSeries::None;
  // Without a series (None) this is the whole table.
  const ValueLadder capacitors = ValueLadder::capacitor_series(capacitor_table, choice.capacitors);
  if (series_first) capacitors_first(order, targets, capacitors, sheet);

  choose_nearest(order, resistors, capacitors, sheet);
  outcome.nearest = sheet;
  if (choice.fit == Fit::Best) {
    try {
      const PartCandidates candidates =
          candidates_around(order, sheet, resistors, capacitors, series_first);
      choose_best_fit(order, targets, candidates, outcome.nearest, resistors, sheet);
    } catch (const AnalysisError& fault) {
      // Values the analysis cannot serve keep the nearest-value choice.
      outcome.analysis_fault = fault.what();
    }
  }
  outcome.sheet = sheet;
  outcome.filter_order = static_cast<int>(order);
  if (!choice.is_classic_design()) analyse(outcome);
  return outcome;
}

DesignOutcome build_cascade_design(int order, double cutoff_hz, float tolerance_pct,
                                   const DesignChoice& choice,
                                   const std::filesystem::path& data_directory) {
  const ValueLadder resistors =
      ValueLadder::of_table(open_table(data_directory, resistor_table_for(tolerance_pct)));
  const StandardValueTable capacitor_table = open_table(data_directory, kCapacitors);
  const ValueLadder capacitors = ValueLadder::capacitor_series(capacitor_table, choice.capacitors);
  const double resistor_class = resistor_class_of(tolerance_pct);
  CascadeDesign design =
      design_cascade(order, cutoff_hz, resistor_class, choice, resistors, capacitors);
  DesignOutcome outcome;
  outcome.choice = choice;
  outcome.choice.gain_stages = design.gain_stages;
  outcome.filter_order = order;
  outcome.classic_circuit = false;
  outcome.cascade = std::move(design.cascade);
  outcome.cascade_ideal = design.ideal;
  outcome.cascade_nearest = design.nearest_fit;
  outcome.cascade_best = design.best_fit;
  outcome.nearest_values = std::move(design.nearest);
  outcome.sheet.cutoff_hz = static_cast<float>(cutoff_hz);
  outcome.sheet.tolerance_pct = tolerance_pct;
  return outcome;
}

}  // namespace zeld
