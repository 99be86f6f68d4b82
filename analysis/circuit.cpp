#include "analysis/circuit.h"

#include <cmath>
#include <cstdio>

#include "analysis/analysis_error.h"

namespace zeld {
namespace {

// One row of an order's netlist: a part between two named nodes.
struct PartRow {
  const char* label;
  const char* node_a;
  const char* node_b;
};

// An op-amp: label, + input, - input, output.
struct OpAmpRow {
  const char* label;
  const char* non_inverting;
  const char* inverting;
  const char* output;
};

struct OrderLayout {
  std::vector<const char*> nodes;  // after ground
  std::vector<PartRow> parts;
  std::vector<OpAmpRow> opamps;
};

const OrderLayout& layout_of(FilterOrder order) {
  static const OrderLayout first{
      {"in", "ic1_p", "ic1_n", "out"},
      {{"R1", "in", "ic1_p"}, {"R2", "out", "ic1_n"}, {"C1", "ic1_p", "0"}},
      {{"IC1", "ic1_p", "ic1_n", "out"}}};
  static const OrderLayout second{{"in", "r1_r2", "ic1_p", "ic1_n", "out"},
                                  {{"R1", "in", "r1_r2"},
                                   {"R2", "r1_r2", "ic1_p"},
                                   {"R3", "out", "ic1_n"},
                                   {"C1", "ic1_p", "0"},
                                   {"C2", "r1_r2", "out"}},
                                  {{"IC1", "ic1_p", "ic1_n", "out"}}};
  static const OrderLayout third{
      {"in", "ic1_p", "ic1_n", "ic1_out", "r3_r4", "ic2_p", "ic2_n", "out"},
      {{"R1", "in", "ic1_p"},
       {"R2", "ic1_out", "ic1_n"},
       {"R3", "ic1_out", "r3_r4"},
       {"R4", "r3_r4", "ic2_p"},
       {"R5", "out", "ic2_n"},
       {"C1", "ic1_p", "0"},
       {"C2", "r3_r4", "out"},
       {"C3", "ic2_p", "0"}},
      {{"IC1", "ic1_p", "ic1_n", "ic1_out"}, {"IC2", "ic2_p", "ic2_n", "out"}}};
  switch (order) {
    case FilterOrder::First:
      return first;
    case FilterOrder::Second:
      return second;
    case FilterOrder::Third:
      break;
  }
  return third;
}

int node_index(const Circuit& circuit, const char* name) {
  for (std::size_t i = 0; i < circuit.nodes.size(); ++i) {
    if (circuit.nodes[i] == name) return static_cast<int>(i);
  }
  throw AnalysisError(std::string("no node named ") + name);
}

void check_value(const char* prefix, int index, double value, const char* unit) {
  if (std::isfinite(value) && value > 0) return;
  char message[160];
  std::snprintf(message, sizeof message,
                "%s%d is not a circuit value: %g %s (it must be finite and above zero)", prefix,
                index, value, unit);
  throw AnalysisError(message);
}

}  // namespace

PartValues part_values(const DesignSheet& sheet, ValueSet set) {
  const auto& r = set == ValueSet::Ideal ? sheet.ideal_r : sheet.chosen_r;
  const auto& c = set == ValueSet::Ideal ? sheet.ideal_c : sheet.chosen_c;
  PartValues values;
  for (std::size_t k = 0; k < r.size(); ++k) values.r[k] = r[k];
  for (std::size_t k = 0; k < c.size(); ++k) values.c[k] = c[k];
  return values;
}

double Circuit::value_of(const CircuitPart& part) const {
  return part.kind == PartKind::Resistor ? values.r[part.index] : values.c[part.index];
}

void check_part_values(FilterOrder order, const PartValues& values) {
  for (int k = 1; k <= resistor_count(order); ++k) check_value("R", k, values.r[k], "ohm");
  for (int k = 1; k <= capacitor_count(order); ++k) check_value("C", k, values.c[k], "F");
}

Circuit make_circuit(FilterOrder order, const PartValues& values) {
  check_part_values(order, values);
  const OrderLayout& layout = layout_of(order);
  Circuit circuit;
  circuit.order = order;
  circuit.values = values;
  circuit.nodes.push_back("0");
  circuit.nodes.insert(circuit.nodes.end(), layout.nodes.begin(), layout.nodes.end());
  circuit.input = node_index(circuit, "in");
  circuit.output = node_index(circuit, "out");
  for (const PartRow& row : layout.parts) {
    const std::string label = row.label;
    circuit.parts.push_back({label, label[0] == 'R' ? PartKind::Resistor : PartKind::Capacitor,
                             label[1] - '0', node_index(circuit, row.node_a),
                             node_index(circuit, row.node_b)});
  }
  for (const OpAmpRow& row : layout.opamps) {
    circuit.opamps.push_back({row.label, node_index(circuit, row.non_inverting),
                              node_index(circuit, row.inverting), node_index(circuit, row.output)});
  }
  return circuit;
}

}  // namespace zeld
