// The schematic file: the layout's symbols, wires, junctions and labels on a
// sheet of the smallest standard size that holds them.
#include <algorithm>
#include <cmath>
#include <set>

#include "exports/kicad_ids.h"
#include "exports/kicad_project.h"
#include "exports/kicad_symbols.h"
#include "exports/kicad_writers.h"

namespace zeld {
namespace {

constexpr int kSheetMargin = 20;  // grid steps from the sheet's corner to the drawing

struct Paper {
  const char* name;
  double width;
  double height;
};

constexpr Paper kPapers[] = {
    {"A4", 297, 210}, {"A3", 420, 297}, {"A2", 594, 420}, {"A1", 841, 594}, {"A0", 1189, 841}};

class SheetPlacement {
 public:
  explicit SheetPlacement(const SchematicLayout& layout)
      : dx_(kSheetMargin - layout.top_left.x), dy_(kSheetMargin - layout.top_left.y) {
    width_ = (layout.bottom_right.x - layout.top_left.x + 2 * kSheetMargin) * kGridMillimetres;
    height_ = (layout.bottom_right.y - layout.top_left.y + 2 * kSheetMargin) * kGridMillimetres;
  }

  Sexpr at(std::string_view head, GridPoint p) const {
    return Sexpr::list(head)
        .add_number((p.x + dx_) * kGridMillimetres)
        .add_number((p.y + dy_) * kGridMillimetres);
  }
  Sexpr at(GridPoint p, int angle) const { return at("at", p).add_number(angle); }

  Sexpr paper() const {
    for (const Paper& paper : kPapers) {
      if (width_ <= paper.width && height_ <= paper.height) {
        return Sexpr::list("paper").add_quoted(paper.name);
      }
    }
    return Sexpr::list("paper")
        .add_quoted("User")
        .add_number(std::ceil(width_))
        .add_number(std::ceil(height_));
  }

 private:
  int dx_;
  int dy_;
  double width_ = 0;
  double height_ = 0;
};

Sexpr uuid(std::string_view key) {
  return Sexpr::list("uuid").add_bare(kicad_uuid(key));
}

std::string_view justify_of(TextAnchor anchor) {
  return anchor == TextAnchor::Left ? "left" : anchor == TextAnchor::Right ? "right" : "";
}

Sexpr field(const SheetPlacement& sheet, std::string_view name, std::string_view text, int id,
            const PlacedText& where, int angle, bool hidden) {
  Sexpr s = Sexpr::list("property");
  s.add_quoted(name).add_quoted(text).add(Sexpr::list("id").add_number(id));
  s.add(sheet.at(where.at, angle)).add(text_effects(justify_of(where.anchor), hidden));
  return s;
}

std::string footprint_for(const std::map<std::string, std::string>& footprints,
                          const std::string& reference) {
  const auto found = footprints.find(reference);
  return found == footprints.end() ? "" : found->second;
}

Sexpr placed_symbol(const SheetPlacement& sheet, const PlacedSymbol& symbol,
                    const std::string& root,
                    const std::map<std::string, std::string>& footprints) {
  const SymbolDefinition& definition = symbol_definition(symbol.kind);
  Sexpr s = Sexpr::list("symbol");
  s.add(Sexpr::list("lib_id").add_quoted(library_id(definition)));
  s.add(sheet.at(symbol.at, symbol.rotation));
  if (symbol.mirrored) s.add(Sexpr::list("mirror").add_bare("x"));
  s.add(Sexpr::list("unit").add_number(1));
  s.add(Sexpr::list("in_bom").add_bare("yes")).add(Sexpr::list("on_board").add_bare("yes"));
  s.add(uuid(root + symbol.reference));
  // A field turns with its symbol; a symbol on its side keeps its texts level
  // with a quarter turn of their own.
  const int text_angle = symbol.rotation % 180 == 0 ? 0 : 90;
  s.add(field(sheet, "Reference", symbol.reference, 0, symbol.reference_text, text_angle,
              symbol.power()));
  s.add(field(sheet, "Value", symbol.value, 1, symbol.value_text, text_angle, false));
  s.add(field(sheet, "Footprint", footprint_for(footprints, symbol.reference), 2, {"", symbol.at},
              text_angle, true));
  s.add(
      field(sheet, "Datasheet", definition.power ? "" : "~", 3, {"", symbol.at}, text_angle, true));
  for (const SymbolPin& pin : definition.pins) {
    s.add(Sexpr::list("pin")
              .add_quoted(pin.number)
              .add(uuid(root + symbol.reference + "/" + std::string(pin.number))));
  }
  return s;
}

Sexpr wire(const SheetPlacement& sheet, const Wire& w, std::size_t index, const std::string& root) {
  Sexpr s = Sexpr::list("wire");
  s.add(Sexpr::list("pts").add(sheet.at("xy", w.a)).add(sheet.at("xy", w.b)));
  s.add(Sexpr::list("stroke")
            .add(Sexpr::list("width").add_number(0))
            .add(Sexpr::list("type").add_bare("default"))
            .add(Sexpr::list("color").add_number(0).add_number(0).add_number(0).add_number(0)));
  s.add(uuid(root + "wire" + std::to_string(index)));
  return s;
}

}  // namespace

std::string kicad_schematic(const SchematicLayout& layout, std::string_view name,
                            std::string_view tool,
                            const std::map<std::string, std::string>& footprints) {
  const SheetPlacement sheet(layout);
  const std::string root = kicad_uuid(std::string(name) + ".kicad_sch");
  Sexpr file = Sexpr::list("kicad_sch");
  file.add(Sexpr::list("version").add_bare("20211123"));
  file.add(Sexpr::list("generator").add_bare("zeld"));
  file.add(Sexpr::list("uuid").add_bare(root));
  file.add(sheet.paper());
  file.add(Sexpr::list("title_block")
               .add(Sexpr::list("title").add_quoted(name))
               .add(Sexpr::list("comment").add_number(1).add_quoted(tool)));

  std::set<SymbolKind> used;
  for (const PlacedSymbol& symbol : layout.symbols) used.insert(symbol.kind);
  Sexpr library = Sexpr::list("lib_symbols");
  for (const SymbolKind kind : used) library.add(library_symbol(symbol_definition(kind)));
  file.add(std::move(library));

  for (const GridPoint junction : layout.junctions) {
    file.add(
        Sexpr::list("junction")
            .add(sheet.at("at", junction))
            .add(Sexpr::list("diameter").add_number(0))
            .add(Sexpr::list("color").add_number(0).add_number(0).add_number(0).add_number(0)));
  }
  for (std::size_t i = 0; i < layout.wires.size(); ++i) {
    file.add(wire(sheet, layout.wires[i], i, root));
  }
  for (const NetLabel& label : layout.labels) {
    file.add(Sexpr::list("label")
                 .add_quoted(label.text)
                 .add(sheet.at(label.at, label.text_left ? 180 : 0))
                 .add(text_effects(label.text_left ? "right bottom" : "left bottom", false))
                 .add(uuid(root + "label" + label.text)));
  }
  for (const PlacedSymbol& symbol : layout.symbols) {
    file.add(placed_symbol(sheet, symbol, root, footprints));
  }

  file.add(Sexpr::list("sheet_instances")
               .add(Sexpr::list("path").add_quoted("/").add(Sexpr::list("page").add_quoted("1"))));
  Sexpr instances = Sexpr::list("symbol_instances");
  for (const PlacedSymbol& symbol : layout.symbols) {
    instances.add(Sexpr::list("path")
                      .add_quoted("/" + kicad_uuid(root + symbol.reference))
                      .add(Sexpr::list("reference").add_quoted(symbol.reference))
                      .add(Sexpr::list("unit").add_number(1))
                      .add(Sexpr::list("value").add_quoted(symbol.value))
                      .add(Sexpr::list("footprint")
                               .add_quoted(footprint_for(footprints, symbol.reference))));
  }
  file.add(std::move(instances));
  return write_sexpr(file);
}

}  // namespace zeld
