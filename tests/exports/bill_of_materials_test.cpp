#include "exports/bill_of_materials.h"

#include <gtest/gtest.h>

#include "schematic/cascade_fixtures.h"

namespace zeld {
namespace {

// The classic second order with its 910 ohm pair, and a 1 % resistor of the
// same value that must stay a row of its own.
TEST(BillOfMaterials, OneRowPerDistinctPartWithQuantitiesThatAddUp) {
  Cascade cascade = fixtures::classic_third_order();
  cascade.part("R4")->chosen = 1800;  // as R1 and R2
  cascade.part("R2")->tolerance_pct = 1;
  ValueTexts values;
  for (const CascadePart& part : cascade.parts) values[part.designator] = part.designator + "v";
  values["R1"] = values["R4"] = "1.8 K\xCE\xA9";
  const std::vector<BillRow> rows = bill_of_materials(cascade, values, "E12");
  std::size_t total = 0;
  for (const BillRow& row : rows) total += row.designators.size();
  EXPECT_EQ(total, cascade.parts.size() + cascade.opamps.size());
  ASSERT_EQ(rows.size(), 8u);  // R1+R4, R2, R3, R5, C1, C2, C3, IC1+IC2
  EXPECT_EQ(rows[0].designators, (std::vector<std::string>{"R1", "R4"}));
  EXPECT_EQ(rows[0].series, "E24");
  EXPECT_EQ(rows[1].designators, (std::vector<std::string>{"R2"}));
  EXPECT_EQ(rows[1].series, "E96");
  EXPECT_EQ(rows[4].part, "capacitor");
  EXPECT_EQ(rows[4].series, "E12");
  EXPECT_EQ(rows.back().designators, (std::vector<std::string>{"IC1", "IC2"}));
  EXPECT_EQ(rows.back().value, "NE531N");
}

TEST(BillOfMaterials, CsvQuotesWhatNeedsIt) {
  const std::vector<BillRow> rows{
      {{"R1", "R4"}, "resistor", "1.8k", 1800, 5, "E24", "Resistor_SMD:R_0805_2012Metric", "", ""},
      {{"C1"}, "capacitor", "say \"1\"", 9.1e-8, 0, "E24", "C, 0805", "film", "50V"},
      {{"IC1"}, "op-amp", "NE531N", 0, 0, "", "", "", ""}};
  EXPECT_EQ(bill_csv(rows),
            "Designators,Quantity,Part,Value,Value (SI),Tolerance,Series,Footprint,Dielectric,"
            "Voltage\n"
            "\"R1, R4\",2,resistor,1.8k,1800,5%,E24,Resistor_SMD:R_0805_2012Metric,,\n"
            "C1,1,capacitor,\"say \"\"1\"\"\",9.1e-08,,E24,\"C, 0805\",film,50V\n"
            "IC1,1,op-amp,NE531N,,,,,,\n");
}

TEST(BillOfMaterials, CapacitorsCarryTheirDielectricFootprintAndRating) {
  Cascade cascade = fixtures::highpass_with_gain();
  cascade.supply_v = 15;
  const auto rows = bill_of_materials(cascade, {}, "E12");
  bool small = false;
  bool large = false;
  for (const BillRow& row : rows) {
    if (row.part == "resistor") {
      EXPECT_EQ(row.footprint, "Resistor_SMD:R_0805_2012Metric");
      EXPECT_EQ(row.dielectric, "");
    }
    if (row.part != "capacitor") continue;
    EXPECT_EQ(row.voltage, "50V");  // 30 V of supply
    EXPECT_EQ(row.dielectric, row.chosen <= 10e-9 ? "C0G" : "film") << row.chosen;
    small = small || row.chosen <= 10e-9;
    large = large || row.chosen > 10e-9;
  }
  EXPECT_TRUE(small || large);
  // On +-5 V, 16 V parts; through hole, the film box.
  cascade.supply_v = 5;
  for (const BillRow& row : bill_of_materials(cascade, {}, "E12", FootprintStyle::ThroughHole)) {
    if (row.part != "capacitor") continue;
    EXPECT_EQ(row.voltage, "16V");
    EXPECT_EQ(row.footprint.rfind("Capacitor_THT:", 0), 0u) << row.footprint;
  }
}

}  // namespace
}  // namespace zeld
