// The project files of a design: the schematic read back by its geometry
// alone connects exactly as the netlist file says and as the cascade (and
// its SPICE netlist) does; every symbol is the standard library's.
#include "exports/kicad_project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/classic_cascade.h"
#include "analysis/netlist.h"
#include "exports/kicad_symbols.h"
#include "exports/sheet_connectivity.h"
#include "schematic/cascade_fixtures.h"
#include "schematic/cells.h"

namespace zeld {
namespace {

using testing::Nets;
using testing::PinSet;

struct Design {
  const char* name;
  Cascade (*make)();
};

const Design kDesigns[] = {
    {"classic_first_order", fixtures::classic_first_order},
    {"classic_second_order", fixtures::classic_second_order},
    {"classic_third_order", fixtures::classic_third_order},
    {"mfb_lowpass_pair", fixtures::mfb_lowpass_pair},
    {"highpass_with_gain", fixtures::highpass_with_gain},
    {"tenth_order_highpass", fixtures::tenth_order_highpass},
    {"ninth_order_mfb", fixtures::ninth_order_mfb},
};

// The pins on each net as the cascade connects them: a part's pin 1 on its
// first net, the op-amps' inputs, outputs and supplies.
Nets cascade_nets(const Cascade& cascade) {
  Nets nets;
  for (const CascadePart& part : cascade.parts) {
    nets[kicad_net_name(part.net_a)].insert(part.designator + ".1");
    nets[kicad_net_name(part.net_b)].insert(part.designator + ".2");
  }
  for (const CascadeOpAmp& opamp : cascade.opamps) {
    nets[kicad_net_name(opamp.non_inverting)].insert(opamp.designator + ".1");
    nets[kicad_net_name(opamp.inverting)].insert(opamp.designator + ".2");
    nets[kicad_net_name(opamp.output)].insert(opamp.designator + ".3");
    nets["VCC"].insert(opamp.designator + ".4");
    nets["VEE"].insert(opamp.designator + ".5");
  }
  return nets;
}

std::map<std::string, const Sexpr*> installed_library(std::vector<Sexpr>& files) {
  const std::filesystem::path directory = "/usr/share/kicad/symbols";
  std::map<std::string, const Sexpr*> library;
  for (const char* name : {"Device", "Simulation_SPICE", "power"}) {
    std::ifstream in(directory / (std::string(name) + ".kicad_sym"));
    std::stringstream text;
    text << in.rdbuf();
    files.push_back(read_sexpr(text.str()));
  }
  std::size_t k = 0;
  for (const char* name : {"Device", "Simulation_SPICE", "power"}) {
    for (const Sexpr* symbol : files[k].find_all("symbol")) {
      library[std::string(name) + ":" + symbol->atom_at(1)] = symbol;
    }
    ++k;
  }
  return library;
}

class ProjectTest : public ::testing::TestWithParam<Design> {};

TEST_P(ProjectTest, SchematicGeometryConnectsAsTheNetlistAndTheCascade) {
  const Cascade cascade = GetParam().make();
  const SchematicLayout layout = lay_out_schematic(cascade, fixtures::plain_values(cascade));
  const KicadFiles files = kicad_files(cascade, layout, "filter", "zeld test");
  const Sexpr schematic = read_sexpr(files.schematic);
  const Nets from_sheet = testing::sheet_nets(testing::read_sheet_geometry(schematic));
  const Nets from_netlist = testing::netlist_nets(read_sexpr(files.netlist));
  const Nets from_cascade = cascade_nets(cascade);
  // The version on the first line, where the board editor's reader looks.
  EXPECT_EQ(files.netlist.substr(0, files.netlist.find('\n')), "(export (version \"E\")");
  // The sheet names only the nets of its labels and power symbols.
  EXPECT_EQ(testing::partition(from_sheet), testing::partition(from_netlist));
  for (const char* name : {"/in", "/out", "GND", "VCC", "VEE"}) {
    EXPECT_EQ(from_sheet.at(name), from_netlist.at(name)) << name;
  }
  EXPECT_EQ(from_netlist, from_cascade);
  // The standard libraries' own definitions place the pins alike.
  std::vector<Sexpr> library_files;
  const auto library = installed_library(library_files);
  EXPECT_EQ(testing::sheet_nets(testing::read_sheet_geometry(schematic, library)), from_sheet);
}

TEST_P(ProjectTest, WiresMeetOnlyAtTheirEndsAndNothingDangles) {
  const Cascade cascade = GetParam().make();
  const SchematicLayout layout = lay_out_schematic(cascade, fixtures::plain_values(cascade));
  const testing::SheetGeometry geometry = testing::read_sheet_geometry(
      read_sexpr(kicad_files(cascade, layout, "filter", "zeld test").schematic));
  std::map<testing::SheetPoint, int> ends;
  for (const auto& [a, b] : geometry.wires) {
    EXPECT_TRUE(a.x == b.x || a.y == b.y) << "a sloped wire";
    ++ends[a];
    ++ends[b];
  }
  for (const testing::SheetPin& pin : geometry.pins) ++ends[pin.at];
  for (const auto& [text, at] : geometry.labels) ++ends[at];
  for (const auto& [point, count] : ends) {
    EXPECT_GE(count, 2) << "a loose end at " << point.x << "," << point.y;
    for (const auto& [a, b] : geometry.wires) {
      const bool on_x = a.x == b.x && point.x == a.x && point.y > std::min(a.y, b.y) &&
                        point.y < std::max(a.y, b.y);
      const bool on_y = a.y == b.y && point.y == a.y && point.x > std::min(a.x, b.x) &&
                        point.x < std::max(a.x, b.x);
      EXPECT_FALSE(on_x || on_y) << "an end in a wire's middle at " << point.x << "," << point.y;
    }
  }
  // Junctions stand exactly where three or more ends meet.
  std::set<testing::SheetPoint> expected;
  for (const auto& [point, count] : ends) {
    if (count >= 3) expected.insert(point);
  }
  EXPECT_EQ(std::set<testing::SheetPoint>(geometry.junctions.begin(), geometry.junctions.end()),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Designs, ProjectTest, ::testing::ValuesIn(kDesigns),
                         [](const auto& design) { return std::string(design.param.name); });

// The classic circuits' pins sit on the nodes the SPICE netlist gives them.
TEST(ProjectSpice, ClassicNetlistsConnectAsTheSpiceNetlist) {
  const std::pair<FilterOrder, Cascade (*)()> classics[] = {
      {FilterOrder::First, fixtures::classic_first_order},
      {FilterOrder::Second, fixtures::classic_second_order},
      {FilterOrder::Third, fixtures::classic_third_order}};
  for (const auto& [order, make] : classics) {
    const Cascade cascade = make();
    ClassicValues values;
    values.r.fill(1000);
    values.c.fill(1e-7);
    const std::string spice = spice_netlist(classic_circuit(order, values), OpAmpModel{}, {});
    Nets from_spice = testing::spice_nets(spice);
    const SchematicLayout layout = lay_out_schematic(cascade, fixtures::plain_values(cascade));
    Nets from_netlist =
        testing::netlist_nets(read_sexpr(kicad_files(cascade, layout, "filter", "t").netlist));
    // SPICE's op-amps have no supply pins.
    from_netlist.erase("VCC");
    from_netlist.erase("VEE");
    EXPECT_EQ(testing::partition(from_netlist), testing::partition(from_spice));
    EXPECT_EQ(from_netlist.at("GND"), from_spice.at("0"));
    EXPECT_EQ(from_netlist.at("/in"), from_spice.at("in"));
    EXPECT_EQ(from_netlist.at("/out"), from_spice.at("out"));
  }
}

// Numbers compared as numbers: the library writes 0 where we may write 0.0.
bool same_tree(const Sexpr& a, const Sexpr& b) {
  if (a.is_list() != b.is_list()) return false;
  if (!a.is_list()) {
    if (a.text() == b.text()) return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a.text().c_str(), &end_a);
    const double y = std::strtod(b.text().c_str(), &end_b);
    return *end_a == '\0' && *end_b == '\0' && x == y;
  }
  if (a.items().size() != b.items().size()) return false;
  for (std::size_t i = 0; i < a.items().size(); ++i) {
    if (!same_tree(a.items()[i], b.items()[i])) return false;
  }
  return true;
}

TEST(ProjectSymbols, EverySymbolIsTheStandardLibrarysOwn) {
  std::vector<Sexpr> files;
  const auto library = installed_library(files);
  for (const SymbolDefinition& definition : all_symbol_definitions()) {
    const std::string id = library_id(definition);
    ASSERT_EQ(library.count(id), 1u) << id;
    const Sexpr& theirs = *library.at(id);
    const Sexpr ours = library_symbol(definition);
    // Pins (numbers, names, types, positions, lengths) and body, unit by unit.
    for (const Sexpr* unit : theirs.find_all("symbol")) {
      const auto mine = ours.find_all("symbol");
      const auto same_name = std::find_if(mine.begin(), mine.end(), [&](const Sexpr* s) {
        return s->atom_at(1) == unit->atom_at(1);
      });
      ASSERT_NE(same_name, mine.end()) << id << " " << unit->atom_at(1);
      EXPECT_TRUE(same_tree(**same_name, *unit)) << id << " " << unit->atom_at(1) << "\n"
                                                 << write_sexpr(**same_name);
    }
    EXPECT_EQ(ours.find("power") != nullptr, theirs.find("power") != nullptr) << id;
    // The fields, each with its id, place and effects.
    const auto our_fields = ours.find_all("property");
    const auto their_fields = theirs.find_all("property");
    ASSERT_EQ(our_fields.size(), their_fields.size()) << id;
    for (std::size_t i = 0; i < our_fields.size(); ++i) {
      EXPECT_TRUE(same_tree(*our_fields[i], *their_fields[i])) << id << "\n"
                                                               << write_sexpr(*our_fields[i]);
    }
  }
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// Every resistor and capacitor carries a footprint of KiCad's installed
// libraries, in the schematic and the netlist alike, with a pad for each of
// its pins.
TEST(ProjectFootprints, EveryPartsFootprintIsInstalledWithItsPads) {
  const std::filesystem::path libraries = "/usr/share/kicad/footprints";
  ASSERT_TRUE(std::filesystem::exists(libraries)) << "the package kicad-footprints is needed";
  for (const FootprintStyle style : {FootprintStyle::SurfaceMount, FootprintStyle::ThroughHole}) {
    for (const Cascade& cascade : {fixtures::highpass_with_gain(), fixtures::ninth_order_mfb()}) {
      const SchematicLayout layout = lay_out_schematic(cascade, fixtures::plain_values(cascade));
      const KicadFiles files = kicad_files(cascade, layout, "filter", "t", style);
      const Sexpr netlist = read_sexpr(files.netlist);
      const Sexpr schematic = read_sexpr(files.schematic);
      std::size_t checked = 0;
      for (const Sexpr* comp : netlist.find("components")->find_all("comp")) {
        const std::string reference = comp->find("ref")->atom_at(1);
        const std::string footprint = comp->find("footprint")->atom_at(1);
        if (reference.starts_with("IC")) continue;
        const auto colon = footprint.find(':');
        ASSERT_NE(colon, std::string::npos) << reference << " " << footprint;
        const auto file = libraries / (footprint.substr(0, colon) + ".pretty") /
                          (footprint.substr(colon + 1) + ".kicad_mod");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        for (const char* pad : {"(pad \"1\"", "(pad \"2\""}) {
          EXPECT_NE(text.str().find(pad), std::string::npos) << file << " " << pad;
        }
        // The schematic's symbol names the same footprint in its field.
        bool named = false;
        for (const Sexpr* symbol : schematic.find_all("symbol")) {
          std::string ref;
          std::string field;
          for (const Sexpr* property : symbol->find_all("property")) {
            if (property->atom_at(1) == "Reference") ref = property->atom_at(2);
            if (property->atom_at(1) == "Footprint") field = property->atom_at(2);
          }
          named = named || (ref == reference && field == footprint);
        }
        EXPECT_TRUE(named) << reference << " " << footprint;
        ++checked;
      }
      EXPECT_EQ(checked, cascade.parts.size());
    }
  }
}

}  // namespace
}  // namespace zeld
