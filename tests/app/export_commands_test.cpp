// `zeld schematic`, `zeld bom` and `zeld kicad` over a table of designs: every
// part named with the value the report prints for it, the bill's quantities
// adding up, and the project's netlist connecting exactly as `zeld spice`.
#include "app/export_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "schematic/field_values.h"
#include "app/analyze_command.h"
#include "exports/kicad_project.h"
#include "exports/sexpr.h"
#include "exports/sheet_connectivity.h"

namespace zeld {
namespace {

struct Case {
  const char* name;
  int order;
  const char* cutoff;
  const char* tolerance;
  Alignment alignment = Alignment::Classic;
  Fit fit = Fit::Nearest;
  FilterType type = FilterType::Lowpass;
  Topology topology = Topology::SallenKey;
  double gain = 1;
};

const Case kCases[] = {
    {"first_1k_5", 1, "1000", "5"},
    {"second_1k_5", 2, "1000", "5"},
    {"third_1k_5", 3, "1000", "5"},
    {"second_33_1", 2, "33", "1"},
    {"third_250k_10", 3, "250000", "10"},
    {"first_2_10", 1, "2", "10"},
    {"third_butterworth_best", 3, "1000", "5", Alignment::Butterworth, Fit::Best},
    {"highpass_butterworth_10", 10, "1000", "5", Alignment::Butterworth, Fit::Nearest,
     FilterType::Highpass},
    {"mfb_chebyshev_5_gain", 5, "2000", "1", Alignment::Chebyshev, Fit::Best, FilterType::Lowpass,
     Topology::Mfb, 10},
    {"bessel_4_gain", 4, "500", "10", Alignment::Bessel, Fit::Nearest, FilterType::Lowpass,
     Topology::SallenKey, 4},
    {"mfb_highpass_3", 3, "1000", "5", Alignment::Butterworth, Fit::Nearest, FilterType::Highpass,
     Topology::Mfb},
    {"butterworth_5_gain", 5, "800", "5", Alignment::Butterworth, Fit::Nearest, FilterType::Lowpass,
     Topology::SallenKey, 3},
};

DesignRequest request_of(const Case& c) {
  DesignRequest request;
  request.order = c.order;
  request.cutoff = c.cutoff;
  request.tolerance = c.tolerance;
  request.choice.alignment = c.alignment;
  request.choice.fit = c.fit;
  request.choice.type = c.type;
  request.choice.topology = c.topology;
  request.choice.gain = c.gain;
  request.data_directory = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
  return request;
}

// What `zeld design --json` reports of a design: each part's chosen value
// (as the exports write it, "1.8k") and, off the classic circuits, its nets;
// and its number of op-amps.
struct Reported {
  std::map<std::string, std::string> values;
  std::map<std::string, std::pair<std::string, std::string>> nets;
  std::size_t opamps = 0;
};

Reported reported(const Case& c) {
  DesignRequest request = request_of(c);
  request.json = true;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_design_command(request, out, err), 0) << err.str();
  const nlohmann::json design = nlohmann::json::parse(out.str());
  Reported result;
  for (const auto& part : design.at("parts")) {
    const std::string label = part["label"];
    // The exports write the chosen value in the field's notation: 1.8k, 130n.
    result.values[label] = field_value(label[0] == 'R' ? PartKind::Resistor : PartKind::Capacitor,
                                       part["chosen"].get<double>());
    if (part.contains("nets")) result.nets[label] = {part["nets"][0], part["nets"][1]};
  }
  result.opamps = design.contains("stages") ? design["stages"].size() : c.order == 3 ? 2 : 1;
  const std::size_t classic_parts[] = {0, 3, 5, 8};
  if (!design.contains("stages")) {
    EXPECT_EQ(result.values.size(), classic_parts[c.order]) << "the report's parts";
  }
  EXPECT_FALSE(result.values.empty());
  return result;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExportTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("zeld_exports_" + std::to_string(::getpid()) + "_" + GetParam().name);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_P(ExportTest, SchematicNamesEveryPartWithItsChosenValue) {
  const auto values = reported(GetParam()).values;
  SchematicRequest request{request_of(GetParam()), std::nullopt};
  std::ostringstream cells;
  std::ostringstream err;
  ASSERT_EQ(run_schematic_command(request, cells, err), 0) << err.str();
  request.output = directory_ / "s.svg";
  ASSERT_EQ(run_schematic_command(request, cells, err), 0) << err.str();
  const std::string svg = file_text(*request.output);
  for (const auto& [label, value] : values) {
    EXPECT_NE(svg.find(">" + label + "<"), std::string::npos) << label;
    EXPECT_NE(svg.find(">" + value + "<"), std::string::npos) << label << " " << value;
    EXPECT_NE(cells.str().find(label), std::string::npos) << label;
    EXPECT_NE(cells.str().find(value), std::string::npos) << label << " " << value;
  }
  request.output = directory_ / "s.png";
  ASSERT_EQ(run_schematic_command(request, cells, err), 0) << err.str();
  EXPECT_EQ(file_text(*request.output).substr(1, 3), "PNG");
}

TEST_P(ExportTest, BillListsEachPartOnceWithItsChosenValue) {
  const auto values = reported(GetParam()).values;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_bom_command({request_of(GetParam()), std::nullopt}, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line,
            "Designators,Quantity,Part,Value,Value (SI),Tolerance,Series,Footprint,Dielectric,Voltage");
  std::map<std::string, int> seen;
  int parts = 0;
  while (std::getline(lines, line)) {
    // A quoted first field holds several designators.
    std::string designators = line.substr(0, line.find(','));
    std::string rest = line.substr(designators.size() + 1);
    if (line[0] == '"') {
      designators = line.substr(1, line.find('"', 1) - 1);
      rest = line.substr(designators.size() + 3);
    }
    const int quantity = std::stoi(rest.substr(0, rest.find(',')));
    std::istringstream names(designators);
    int named = 0;
    for (std::string name; std::getline(names >> std::ws, name, ',');) {
      ++seen[name];
      ++named;
      const std::string value = rest.substr(rest.find(',', rest.find(',') + 1) + 1);
      if (values.count(name) != 0) {
        EXPECT_EQ(value.substr(0, value.find(',')), values.at(name)) << line;
      }
    }
    EXPECT_EQ(named, quantity) << line;
    parts += quantity;
  }
  const std::size_t opamps = reported(GetParam()).opamps;
  EXPECT_EQ(parts, static_cast<int>(values.size() + opamps));
  for (const auto& [label, value] : values) EXPECT_EQ(seen[label], 1) << label;
}

// The project's three files: the schematic's geometry connects as its
// netlist, the netlist as the design's parts, every value the report's.
TEST_P(ExportTest, ProjectConnectsAsTheDesign) {
  KicadRequest request{request_of(GetParam()), directory_ / "project", "filter"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_kicad_command(request, out, err), 0) << err.str();
  const Sexpr net = read_sexpr(file_text(request.directory / "filter.net"));
  const testing::Nets from_kicad = testing::netlist_nets(net);
  const Sexpr schematic = read_sexpr(file_text(request.directory / "filter.kicad_sch"));
  EXPECT_EQ(testing::partition(testing::sheet_nets(testing::read_sheet_geometry(schematic))),
            testing::partition(from_kicad));
  const Reported design = reported(GetParam());
  EXPECT_EQ(from_kicad.at("VCC").size(), design.opamps);
  EXPECT_EQ(from_kicad.at("VEE").size(), design.opamps);
  // A part's pin 1 on its first net, as the design's JSON names them.
  for (const auto& [label, nets] : design.nets) {
    EXPECT_EQ(from_kicad.at(kicad_net_name(nets.first)).count(label + ".1"), 1u) << label;
    EXPECT_EQ(from_kicad.at(kicad_net_name(nets.second)).count(label + ".2"), 1u) << label;
  }
  std::size_t components = 0;
  for (const Sexpr* comp : net.find("components")->find_all("comp")) {
    const std::string ref = comp->find("ref")->atom_at(1);
    ++components;
    if (design.values.count(ref) != 0) {
      EXPECT_EQ(comp->find("value")->atom_at(1), design.values.at(ref)) << ref;
    }
  }
  EXPECT_EQ(components, design.values.size() + design.opamps);
  EXPECT_TRUE(nlohmann::json::parse(file_text(request.directory / "filter.kicad_pro")).is_object());
}

INSTANTIATE_TEST_SUITE_P(Designs, ExportTest, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The netlist connects every pin as `zeld spice` does.
class SpiceTest : public ExportTest {};

TEST_P(SpiceTest, ProjectConnectsAsTheSpiceNetlist) {
  KicadRequest request{request_of(GetParam()), directory_ / "project", "filter"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_kicad_command(request, out, err), 0) << err.str();
  SpiceRequest spice;
  spice.design = request_of(GetParam());
  std::ostringstream netlist;
  ASSERT_EQ(run_spice_command(spice, netlist, err), 0) << err.str();
  testing::Nets from_kicad =
      testing::netlist_nets(read_sexpr(file_text(request.directory / "filter.net")));
  const testing::Nets from_spice = testing::spice_nets(netlist.str());
  // SPICE's op-amps have no supply pins.
  from_kicad.erase("VCC");
  from_kicad.erase("VEE");
  EXPECT_EQ(testing::partition(from_kicad), testing::partition(from_spice));
  EXPECT_EQ(from_kicad.at("GND"), from_spice.at("0"));
  EXPECT_EQ(from_kicad.at("/in"), from_spice.at("in"));
  EXPECT_EQ(from_kicad.at("/out"), from_spice.at("out"));
}

INSTANTIATE_TEST_SUITE_P(Designs, SpiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ExportRefusals, WrongFilesAndNamesAndRequests) {
  const Case second{"second", 2, "1000", "5"};
  std::ostringstream out;
  std::ostringstream err;
  SchematicRequest jpg{request_of(second), std::filesystem::path("x.jpg")};
  EXPECT_EQ(run_schematic_command(jpg, out, err), 2);
  EXPECT_EQ(err.str(), "zeld: x.jpg: a schematic file must end in .svg, .pdf or .png\n");
  err.str("");
  KicadRequest named{request_of(second), "/tmp", "a/b"};
  EXPECT_EQ(run_kicad_command(named, out, err), 2);
  EXPECT_EQ(err.str(), "zeld: --name must be a file name without a directory\n");
  DesignRequest refused = request_of(second);
  refused.cutoff = "1,5";
  EXPECT_EQ(run_bom_command({refused, std::nullopt}, out, err), 2);
  BomRequest unwritable{request_of(second), std::filesystem::path("/proc/zeld/bom.csv")};
  err.str("");
  EXPECT_EQ(run_bom_command(unwritable, out, err), 1);
  EXPECT_EQ(err.str().rfind("zeld: cannot write /proc/zeld/bom.csv", 0), 0u) << err.str();
}

// The op-amp --opamp names is the one the bill lists, classic design or not,
// while the classic report keeps its own part.
TEST(ExportOpAmp, TheBillListsThePartOpampNames) {
  for (const Case& named : {Case{"second", 2, "1000", "5"}, Case{"fourth", 4, "1000", "1"}}) {
    DesignRequest request = request_of(named);
    request.opamp.name = "TL072";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_bom_command({request, std::nullopt}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(",op-amp,TL072,"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("NE531N"), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace zeld
