// Each warning on a case that must raise it, and none on one that must not.
#include "checks/design_warnings.h"

#include <gtest/gtest.h>

namespace zeld {
namespace {

CascadePart part(const char* designator, double ideal, double chosen) {
  CascadePart p;
  p.designator = designator;
  p.kind = designator[0] == 'R' ? PartKind::Resistor : PartKind::Capacitor;
  p.ideal = ideal;
  p.chosen = chosen;
  return p;
}

std::vector<std::string> codes(const std::vector<DesignWarning>& warnings) {
  std::vector<std::string> result;
  for (const DesignWarning& w : warnings) result.push_back(w.code + " " + w.part);
  return result;
}

TEST(DesignWarnings, PartValuesBeyondTheBoundsOrTheTables) {
  const TableEnds resistors{1, 22e6};
  const TableEnds capacitors{1e-12, 10};
  const struct {
    CascadePart part;
    std::vector<std::string> codes;
  } cases[] = {
      {part("R1", 1800, 1800), {}},
      {part("C1", 100e-12, 100e-12), {}},  // the bounds themselves pass
      {part("C1", 10e-6, 10e-6), {}},
      {part("R1", 1e3, 1e3), {}},
      {part("R1", 1e6, 1e6), {}},
      {part("C1", 2.7e-3, 2.7e-3), {"capacitor-large C1"}},
      {part("C2", 5.1e-12, 5.1e-12), {"capacitor-small C2"}},
      {part("R2", 220, 220), {"resistor-small R2"}},
      {part("R3", 4.7e6, 4.7e6), {"resistor-large R3"}},
      {part("C1", 27, 10), {"clamped C1", "value-impractical C1"}},
      // Sizes no filter is built with: their own warning, not the generic one.
      {part("C1", 0.1, 0.1), {"capacitor-large C1"}},
      {part("C1", 0.15, 0.15), {"value-impractical C1"}},
      {part("R1", 10, 10), {"resistor-small R1"}},
      {part("R1", 1.8, 1.8), {"value-impractical R1"}},
      {part("C1", 0.2e-12, 1e-12), {"clamped C1", "capacitor-small C1"}},
      {part("R1", 40e6, 22e6), {"clamped R1", "resistor-large R1"}},
  };
  for (const auto& c : cases) {
    std::vector<DesignWarning> warnings;
    add_part_warnings({c.part}, resistors, capacitors, warnings);
    EXPECT_EQ(codes(warnings), c.codes) << c.part.designator << " " << c.part.chosen;
  }
  std::vector<DesignWarning> warnings;
  add_part_warnings({part("C1", 27, 10)}, resistors, capacitors, warnings);
  EXPECT_EQ(warnings[0].text,
            "C1 is 10 F, the largest capacitor of its table; the design asks "
            "for 27 F");
}

// A resistor below 1 kohm is said to load what it loads: an op-amp output,
// the filter's source, or the nodes of a stage through the parts around it.
TEST(DesignWarnings, ASmallResistorSaysWhatItLoads) {
  const TableEnds resistors{1, 22e6};
  const TableEnds capacitors{1e-12, 10};
  CascadeOpAmp ic1;
  ic1.designator = "IC1";
  ic1.output = "out";
  const struct {
    const char* net_a;
    const char* net_b;
    const char* effect;
  } cases[] = {
      {"ic1_n", "out", "a heavy load on the output of IC1, which drives it"},
      {"in", "n1", "a heavy load on the source that drives the filter's input"},
      {"n1", "0", "a heavy load, through the parts around it, on the op-amp output and the "
                  "source that drive its nodes"},
  };
  for (const auto& c : cases) {
    CascadePart r = part("R2", 470, 470);
    r.net_a = c.net_a;
    r.net_b = c.net_b;
    std::vector<DesignWarning> warnings;
    add_part_warnings({r}, resistors, capacitors, warnings, {ic1});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, std::string("R2 is 470 ohm, below 1 kohm: ") + c.effect);
  }
}

TEST(DesignWarnings, ValuesReadAsAnEngineerWritesThem) {
  EXPECT_EQ(value_text(2.7e-3, PartKind::Capacitor), "2.7 mF");
  EXPECT_EQ(value_text(5.1e-12, PartKind::Capacitor), "5.1 pF");
  EXPECT_EQ(value_text(100e-9, PartKind::Capacitor), "100 nF");
  EXPECT_EQ(value_text(10, PartKind::Capacitor), "10 F");
  EXPECT_EQ(value_text(226, PartKind::Resistor), "226 ohm");
  EXPECT_EQ(value_text(1e3, PartKind::Resistor), "1 kohm");
  EXPECT_EQ(value_text(1.5e6, PartKind::Resistor), "1.5 Mohm");
}

TEST(DesignWarnings, AnImpedanceLevelTheCapacitorsFloorOverrode) {
  CascadePart c1 = part("C1", 5e-12, 5.1e-12);
  CascadePart r1 = part("R1", 225.1, 226);
  CascadePart c3 = part("C3", 36e-12, 36e-12);
  c3.stage = 2;
  std::vector<DesignWarning> warnings;
  add_resistance_warning(1e6, 5e-12, {r1, c3}, warnings);  // no capacitor at the floor
  EXPECT_TRUE(warnings.empty());
  add_resistance_warning(1e6, 5e-12, {r1, c1, c3}, warnings);
  ASSERT_EQ(codes(warnings), std::vector<std::string>{"resistance-overridden "});
  EXPECT_EQ(warnings[0].text,
            "the impedance level of 1 Mohm could not be kept: C1 would fall "
            "below 5 pF, so stage 1 runs at a lower level (R1 225.1 ohm)");
}

TEST(DesignWarnings, MissesTheRequestBeyondTheClass) {
  std::vector<DesignWarning> warnings;
  add_miss_warning(1049, 1000, 5, warnings);
  add_miss_warning(951, 1000, 5, warnings);
  EXPECT_TRUE(warnings.empty());
  add_miss_warning(550.353, 1000, 5, warnings);
  ASSERT_EQ(codes(warnings), std::vector<std::string>{"misses-request "});
  EXPECT_EQ(warnings[0].text,
            "the chosen parts put the cutoff at 550.353 Hz, -44.96 % from the "
            "request, beyond the 5 % class");
}

TEST(DesignWarnings, AnOpAmpTooSlowForTheGbwOrTheSlew) {
  OpAmpNeeds needs;
  needs.required_gbw_hz = 2e6;
  needs.stages = {{"IC1", 0.5, true, 1e6, true}, {"IC2", 3.2, false, 1e6, true}};
  needs.gbw_ok = false;
  needs.slew_ok = false;
  GivenOpAmp opamp;
  opamp.name = "LM741";
  opamp.model.gbw_hz = 1e6;
  opamp.slew_v_per_us = 0.5;
  std::vector<DesignWarning> warnings;
  add_opamp_warnings(needs, opamp, warnings);
  EXPECT_EQ(codes(warnings), (std::vector<std::string>{"gbw ", "slew IC2"}));
  EXPECT_EQ(warnings[1].text, "IC2 must slew 3.2 V/us for 10 Vpp; op-amp LM741 slews 0.5 V/us");
  // Nothing given, nothing to warn of.
  warnings.clear();
  add_opamp_warnings(OpAmpNeeds{}, GivenOpAmp{}, warnings);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace zeld
