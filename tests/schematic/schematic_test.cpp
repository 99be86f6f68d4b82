// The schematic of a cascade as it is drawn: golden SVGs of a few designs,
// every part named with its value in the SVG and in the cells, the cells in
// ASCII outside UTF-8, the PDF and PNG from the module, and the stages the
// layout refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "schematic/cascade_fixtures.h"
#include "schematic/cells.h"
#include "schematic/drawing.h"
#include "schematic/schematic_file.h"

namespace zeld {
namespace {

struct Design {
  const char* name;
  Cascade (*make)();
};

const Design kDesigns[] = {
    {"classic_second_order", fixtures::classic_second_order},
    {"classic_third_order", fixtures::classic_third_order},
    {"mfb_lowpass_pair", fixtures::mfb_lowpass_pair},
    {"highpass_with_gain", fixtures::highpass_with_gain},
};

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

SchematicLayout layout_of(const Cascade& cascade) {
  return lay_out_schematic(cascade, fixtures::report_like_values(cascade));
}

class SchematicTest : public ::testing::TestWithParam<Design> {};

// The golden pictures were looked at (rsvg-convert FILE.svg -o FILE.png) and
// checked against their circuits; write them anew with ZELD_APPROVE=1.
TEST_P(SchematicTest, GoldenSvg) {
  const std::string svg = schematic_svg(draw_schematic(layout_of(GetParam().make())));
  const std::filesystem::path golden =
      std::filesystem::path("tests/schematic/golden") / (std::string(GetParam().name) + ".svg");
  if (std::getenv("ZELD_APPROVE") != nullptr) {
    std::ofstream(golden, std::ios::binary) << svg;
  }
  EXPECT_EQ(svg, file_text(golden)) << golden;
}

TEST_P(SchematicTest, SvgAndCellsNameEveryPartWithItsValue) {
  const Cascade cascade = GetParam().make();
  const ValueTexts values = fixtures::report_like_values(cascade);
  const SchematicLayout layout = lay_out_schematic(cascade, values);
  const std::string svg = schematic_svg(draw_schematic(layout));
  std::string cells;
  for (const std::string& row : schematic_cells(layout, true)) cells += row + "\n";
  std::string ascii;
  for (const std::string& row : schematic_cells(layout, false)) ascii += row + "\n";
  for (const CascadePart& part : cascade.parts) {
    const std::string& value = values.at(part.designator);
    EXPECT_NE(svg.find(">" + part.designator + "<"), std::string::npos) << part.designator;
    EXPECT_NE(svg.find(">" + value + "<"), std::string::npos) << value;
    EXPECT_NE(cells.find(part.designator), std::string::npos) << part.designator;
    EXPECT_NE(cells.find(value), std::string::npos) << value;
    std::string ascii_value = value;
    if (const auto ohm = ascii_value.find("\u03a9"); ohm != std::string::npos) {
      ascii_value.replace(ohm, 2, "R");  // ohms as written (4R7), not an O
    }
    EXPECT_NE(ascii.find(ascii_value), std::string::npos) << ascii_value;
  }
  for (const CascadeOpAmp& opamp : cascade.opamps) {
    EXPECT_NE(svg.find(">" + opamp.designator + "<"), std::string::npos);
    EXPECT_NE(cells.find(opamp.designator), std::string::npos);
  }
  for (const char* label : {">in<", ">out<"}) EXPECT_NE(svg.find(label), std::string::npos);
  for (const unsigned char c : ascii) EXPECT_LT(c, 0x80) << "a byte beyond ASCII";
}

INSTANTIATE_TEST_SUITE_P(Designs, SchematicTest, ::testing::ValuesIn(kDesigns),
                         [](const auto& design) { return std::string(design.param.name); });

// The first order in cells, as a reader of the terminal sees it.
TEST(SchematicCells, FirstOrderReadsAsItsCircuit) {
  const Cascade cascade = fixtures::classic_first_order();
  const std::vector<std::string> rows = schematic_cells(layout_of(cascade), true);
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  EXPECT_NE(text.find("in o\u2500"), std::string::npos) << text;   // the input terminal
  EXPECT_NE(text.find("\u2500o out"), std::string::npos) << text;  // the output terminal
  EXPECT_NE(text.find("\u2571\u2572\u2571\u2572\u2571"), std::string::npos) << text;  // R1
  EXPECT_NE(text.find("\u2500\u2534\u2500 C1"), std::string::npos) << text;  // C1's upper plate
  EXPECT_NE(text.find("\u2524+\u2572"), std::string::npos) << text;          // IC1's + input
  EXPECT_NE(text.find("\u2576\u2500\u2574"), std::string::npos) << text;     // a ground
}

TEST(SchematicFile, PdfAndPngComeFromTheModule) {
  const SchematicDrawing drawing = draw_schematic(layout_of(fixtures::classic_third_order()));
  const std::string pdf = schematic_file_bytes(drawing, SchematicFormat::Pdf);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  const std::string png = schematic_file_bytes(drawing, SchematicFormat::Png);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // 300 dots an inch: the page's width in pixels, big-endian in the header.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
  const unsigned width = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
  EXPECT_EQ(width, static_cast<unsigned>(std::ceil(drawing.width * 300 / 25.4)));
  EXPECT_EQ(schematic_format("a/b.SVG"), SchematicFormat::Svg);
  EXPECT_EQ(schematic_format("b.pdf"), SchematicFormat::Pdf);
  EXPECT_EQ(schematic_format("b.png"), SchematicFormat::Png);
  EXPECT_EQ(schematic_format("b.jpg"), std::nullopt);
}

TEST(SchematicLayout, RefusesWhatItCannotPlace) {
  // A part between the op-amp's other input and a net of the signal path.
  Cascade bridged = fixtures::classic_first_order();
  bridged.part("R2")->net_a = "in";
  EXPECT_THROW(lay_out_schematic(bridged, fixtures::plain_values(bridged)), LayoutError);
  // A stage whose op-amp no part reaches.
  Cascade cut = fixtures::classic_first_order();
  cut.part("R1")->net_b = "elsewhere";
  EXPECT_THROW(lay_out_schematic(cut, fixtures::plain_values(cut)), LayoutError);
  // The last stage must drive the output.
  Cascade open = fixtures::classic_first_order();
  open.opamps[0].output = "ic1_out";
  open.part("R2")->net_a = "ic1_out";
  EXPECT_THROW(lay_out_schematic(open, fixtures::plain_values(open)), LayoutError);
}

}  // namespace
}  // namespace zeld
