#include "exports/kicad_symbols.h"

namespace zeld {
namespace {

constexpr double kTextSize = 1.27;

Sexpr point(std::string_view head, LibraryPoint p) {
  return Sexpr::list(head).add_number(p.x).add_number(p.y);
}

Sexpr at(LibraryPoint p, int angle) {
  return Sexpr::list("at").add_number(p.x).add_number(p.y).add_number(angle);
}

Sexpr stroke(double width) {
  Sexpr s = Sexpr::list("stroke");
  s.add(Sexpr::list("width").add_number(width));
  s.add(Sexpr::list("type").add_bare("default"));
  s.add(Sexpr::list("color").add_number(0).add_number(0).add_number(0).add_number(0));
  return s;
}

Sexpr fill(BodyFill fill) {
  const char* type = fill == BodyFill::Outline      ? "outline"
                     : fill == BodyFill::Background ? "background"
                                                    : "none";
  return Sexpr::list("fill").add(Sexpr::list("type").add_bare(type));
}

Sexpr shape(const BodyShape& body) {
  if (body.rectangle) {
    Sexpr r = Sexpr::list("rectangle");
    r.add(point("start", body.points[0])).add(point("end", body.points[1]));
    r.add(stroke(body.stroke)).add(fill(body.fill));
    return r;
  }
  Sexpr points = Sexpr::list("pts");
  for (const LibraryPoint p : body.points) points.add(point("xy", p));
  return Sexpr::list("polyline")
      .add(std::move(points))
      .add(stroke(body.stroke))
      .add(fill(body.fill));
}

Sexpr pin(const SymbolPin& p) {
  Sexpr s = Sexpr::list("pin");
  s.add_bare(p.type).add_bare("line").add(at(p.at, p.angle));
  s.add(Sexpr::list("length").add_number(p.length));
  if (p.hidden) s.add_bare("hide");
  s.add(Sexpr::list("name").add_quoted(p.name).add(text_effects("", false)));
  s.add(Sexpr::list("number").add_quoted(p.number).add(text_effects("", false)));
  return s;
}

Sexpr property(std::string_view name, std::string_view text, int id, LibraryPoint p, int angle,
               std::string_view justify, bool hidden) {
  Sexpr s = Sexpr::list("property");
  s.add_quoted(name).add_quoted(text).add(Sexpr::list("id").add_number(id)).add(at(p, angle));
  s.add(text_effects(justify, hidden));
  return s;
}

}  // namespace

std::string library_id(const SymbolDefinition& definition) {
  return std::string(definition.library) + ":" + std::string(definition.name);
}

Sexpr text_effects(std::string_view justify, bool hidden) {
  Sexpr effects = Sexpr::list("effects");
  effects.add(
      Sexpr::list("font").add(Sexpr::list("size").add_number(kTextSize).add_number(kTextSize)));
  if (!justify.empty()) effects.add(Sexpr::list("justify").add_bare(justify));
  if (hidden) effects.add_bare("hide");
  return effects;
}

Sexpr body_unit(const SymbolDefinition& definition) {
  Sexpr unit = Sexpr::list("symbol");
  unit.add_quoted(std::string(definition.name) + "_0_1");
  for (const BodyShape& body : definition.body) unit.add(shape(body));
  return unit;
}

Sexpr pin_unit(const SymbolDefinition& definition) {
  Sexpr unit = Sexpr::list("symbol");
  unit.add_quoted(std::string(definition.name) + "_1_1");
  for (const SymbolPin& p : definition.pins) unit.add(pin(p));
  return unit;
}

Sexpr library_symbol(const SymbolDefinition& definition) {
  Sexpr symbol = Sexpr::list("symbol");
  symbol.add_quoted(library_id(definition));
  if (definition.power) symbol.add(Sexpr::list("power"));
  if (definition.pin_numbers_hidden) symbol.add(Sexpr::list("pin_numbers").add_bare("hide"));
  symbol.add(
      Sexpr::list("pin_names").add(Sexpr::list("offset").add_number(definition.pin_name_offset)));
  symbol.add(Sexpr::list("in_bom").add_bare("yes"));
  symbol.add(Sexpr::list("on_board").add_bare("yes"));
  int id = 0;
  for (const SymbolField& field : definition.fields) {
    symbol.add(
        property(field.name, field.text, id++, field.at, field.angle, field.justify, field.hidden));
  }
  symbol.add(property("ki_keywords", definition.keywords, id++, {}, 0, "", true));
  symbol.add(property("ki_description", definition.description, id++, {}, 0, "", true));
  if (!definition.footprint_filter.empty()) {
    symbol.add(property("ki_fp_filters", definition.footprint_filter, id++, {}, 0, "", true));
  }
  symbol.add(body_unit(definition)).add(pin_unit(definition));
  return symbol;
}

}  // namespace zeld
