// The netlist file: every part and op-amp of the layout with its library
// part, and each net with the pins on it. A resistor's or capacitor's pin 1
// is on its first net, as the layout turns it; the op-amp's pins are its
// inputs, its output and its supplies.
#include <map>
#include <set>
#include <vector>

#include "exports/kicad_ids.h"
#include "exports/kicad_project.h"
#include "exports/kicad_symbols.h"
#include "exports/kicad_writers.h"

namespace zeld {
namespace {

struct NetNode {
  std::string reference;
  const SymbolPin* pin;
};

// The net of each pin of a placed part or op-amp.
std::vector<std::pair<const SymbolPin*, std::string>> pin_nets(const Cascade& cascade,
                                                               const PlacedSymbol& symbol) {
  const SymbolDefinition& definition = symbol_definition(symbol.kind);
  std::vector<std::pair<const SymbolPin*, std::string>> nets;
  if (symbol.kind == SymbolKind::OpAmp) {
    const CascadeOpAmp* opamp = cascade.opamp(symbol.reference);
    if (opamp == nullptr) return nets;
    const std::map<std::string_view, std::string> by_pin{
        {kOpAmpNonInvertingPin, opamp->non_inverting},
        {kOpAmpInvertingPin, opamp->inverting},
        {kOpAmpOutputPin, opamp->output},
        {kOpAmpPositiveSupplyPin, std::string(kPositiveSupplyNet)},
        {kOpAmpNegativeSupplyPin, std::string(kNegativeSupplyNet)}};
    for (const SymbolPin& pin : definition.pins) nets.emplace_back(&pin, by_pin.at(pin.number));
    return nets;
  }
  nets.emplace_back(&definition.pins[0], symbol.net_a);
  nets.emplace_back(&definition.pins[1], symbol.net_b);
  return nets;
}

Sexpr field(std::string_view name, std::string_view text) {
  return Sexpr::list("field").add(Sexpr::list("name").add_quoted(name)).add_quoted(text);
}

Sexpr libpart(const SymbolDefinition& definition) {
  Sexpr part = Sexpr::list("libpart");
  part.add(Sexpr::list("lib").add_quoted(definition.library));
  part.add(Sexpr::list("part").add_quoted(definition.name));
  part.add(Sexpr::list("description").add_quoted(definition.description));
  part.add(Sexpr::list("docs").add_quoted("~"));
  if (!definition.footprint_filter.empty()) {
    part.add(
        Sexpr::list("footprints").add(Sexpr::list("fp").add_quoted(definition.footprint_filter)));
  }
  Sexpr fields = Sexpr::list("fields");
  for (const SymbolField& f : definition.fields) {
    if (f.name == "Reference" || f.name == "Value" || f.name == "Datasheet") {
      fields.add(field(f.name, f.text));
    }
  }
  part.add(std::move(fields));
  Sexpr pins = Sexpr::list("pins");
  for (const SymbolPin& pin : definition.pins) {
    pins.add(Sexpr::list("pin")
                 .add(Sexpr::list("num").add_quoted(pin.number))
                 .add(Sexpr::list("name").add_quoted(pin.name))
                 .add(Sexpr::list("type").add_quoted(pin.type)));
  }
  part.add(std::move(pins));
  return part;
}

}  // namespace

std::string kicad_net_name(std::string_view net) {
  if (net == kGroundNet) return "GND";
  if (net == kPositiveSupplyNet) return "VCC";
  if (net == kNegativeSupplyNet) return "VEE";
  if (net == kInputNet || net == kOutputNet) return "/" + std::string(net);
  return std::string(net);
}

std::string kicad_netlist(const Cascade& cascade, const SchematicLayout& layout,
                          std::string_view name, std::string_view tool,
                          const std::map<std::string, std::string>& footprints) {
  const std::string sheet_file = std::string(name) + ".kicad_sch";
  const std::string root = kicad_uuid(sheet_file);
  Sexpr file = Sexpr::list("export");
  file.add(Sexpr::list("version").add_quoted("E"));
  file.add(Sexpr::list("design")
               .add(Sexpr::list("source").add_quoted(sheet_file))
               .add(Sexpr::list("tool").add_quoted(tool))
               .add(Sexpr::list("sheet")
                        .add(Sexpr::list("number").add_quoted("1"))
                        .add(Sexpr::list("name").add_quoted("/"))
                        .add(Sexpr::list("tstamps").add_quoted("/"))));

  Sexpr components = Sexpr::list("components");
  std::set<SymbolKind> kinds;
  // Nets in the order their first pin comes, pins in the order of the parts.
  std::vector<std::string> net_order;
  std::map<std::string, std::vector<NetNode>> nets;
  for (const PlacedSymbol& symbol : layout.symbols) {
    if (symbol.power()) continue;
    const SymbolDefinition& definition = symbol_definition(symbol.kind);
    kinds.insert(symbol.kind);
    components.add(
        Sexpr::list("comp")
            .add(Sexpr::list("ref").add_quoted(symbol.reference))
            .add(Sexpr::list("value").add_quoted(symbol.value))
            .add(Sexpr::list("footprint")
                     .add_quoted(footprints.count(symbol.reference) != 0
                                     ? footprints.at(symbol.reference)
                                     : std::string()))
            .add(Sexpr::list("libsource")
                     .add(Sexpr::list("lib").add_quoted(definition.library))
                     .add(Sexpr::list("part").add_quoted(definition.name))
                     .add(Sexpr::list("description").add_quoted(definition.description)))
            .add(Sexpr::list("sheetpath")
                     .add(Sexpr::list("names").add_quoted("/"))
                     .add(Sexpr::list("tstamps").add_quoted("/")))
            .add(Sexpr::list("tstamps").add_quoted(kicad_uuid(root + symbol.reference))));
    for (const auto& [pin, net] : pin_nets(cascade, symbol)) {
      const std::string named = kicad_net_name(net);
      if (nets.count(named) == 0) net_order.push_back(named);
      nets[named].push_back({symbol.reference, pin});
    }
  }
  file.add(std::move(components));

  Sexpr libparts = Sexpr::list("libparts");
  for (const SymbolKind kind : kinds) libparts.add(libpart(symbol_definition(kind)));
  file.add(std::move(libparts));

  Sexpr libraries = Sexpr::list("libraries");
  std::set<std::string_view> library_names;
  for (const SymbolKind kind : kinds) library_names.insert(symbol_definition(kind).library);
  for (const std::string_view library : library_names) {
    libraries.add(Sexpr::list("library").add(Sexpr::list("logical").add_quoted(library)));
  }
  file.add(std::move(libraries));

  Sexpr net_list = Sexpr::list("nets");
  int code = 0;
  for (const std::string& net : net_order) {
    Sexpr entry = Sexpr::list("net");
    entry.add(Sexpr::list("code").add_quoted(std::to_string(++code)));
    entry.add(Sexpr::list("name").add_quoted(net));
    for (const NetNode& node : nets[net]) {
      Sexpr n = Sexpr::list("node");
      n.add(Sexpr::list("ref").add_quoted(node.reference));
      n.add(Sexpr::list("pin").add_quoted(node.pin->number));
      if (node.pin->name != "~") n.add(Sexpr::list("pinfunction").add_quoted(node.pin->name));
      n.add(Sexpr::list("pintype").add_quoted(node.pin->type));
      entry.add(std::move(n));
    }
    net_list.add(std::move(entry));
  }
  file.add(std::move(net_list));
  // The version on the first line, as the schematic editor writes it: the
  // board editor's reader looks for it there.
  std::string text = write_sexpr(file);
  const std::string opening = "(export\n  (version \"E\")";
  if (text.starts_with(opening)) text.replace(0, opening.size(), "(export (version \"E\")");
  return text;
}

}  // namespace zeld
