#include "app/export_design.h"

#include <ostream>

#include "schematic/field_values.h"
#include "alternatives/alternative_design.h"
#include "analysis/classic_cascade.h"
#include "app/analyze_command.h"
#include "app/cascade_report.h"
#include "app/design_request.h"

namespace zeld {
namespace {

// The series the design took its capacitors from: the capacitor table holds
// the E24 values of every decade.
std::string capacitor_series_of(const DesignChoice& choice) {
  const std::string name(name_of(choice.capacitors));
  return name == "table" ? "E24" : name;
}

}  // namespace

int export_design(const DesignRequest& request, ExportedDesign& design, std::ostream& err) {
  try {
    DesignOutcome outcome;
    if (const int refused = design_for_request(request, outcome, err)) return refused;
    design.cascade = outcome.classic_circuit && outcome.cascade.stages.empty()
                         ? classic_cascade(outcome.order, outcome.sheet, outcome.choice.alignment)
                         : outcome.cascade;
    // The values in the field's notation (1.8k, 130n): the drawing, the
    // board tool and the bill of materials, where the report keeps its own.
    for (const CascadePart& part : design.cascade.parts) {
      design.values[part.designator] = field_value(part.kind, part.chosen);
    }
    design.capacitor_series = capacitor_series_of(outcome.choice);
  } catch (const std::exception& failure) {  // a DataFault
    err << "zeld: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace zeld
