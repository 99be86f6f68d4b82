// The op-amps' supply and --opamp auto: the supply named in the reports and
// checked against the part, the swing it leaves, and the least capable part
// of the table that does what the design needs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/analyze_command.h"
#include "app/design_command.h"
#include "opamp/opamp_table.h"

namespace zeld {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

AnalyzeRequest request_of(int order, const std::string& cutoff) {
  AnalyzeRequest request;
  request.design.order = order;
  request.design.cutoff = cutoff;
  request.design.tolerance = "1";
  request.design.data_directory = kData;
  return request;
}

nlohmann::json analysed(AnalyzeRequest request) {
  request.design.json = true;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_analyze_command(request, out, err), 0) << err.str();
  return nlohmann::json::parse(out.str());
}

std::string designed_text(DesignRequest request) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_design_command(request, out, err), 0) << err.str();
  return out.str();
}

bool warned_of(const nlohmann::json& json, const std::string& code) {
  for (const auto& warning : json["warnings"]) {
    if (warning["code"] == code) return true;
  }
  return false;
}

TEST(OpAmpSupply, BeyondTheClassicCircuitsItIsFifteenVoltsNamedAndChecked) {
  // The design report names it; the classic circuits keep their own line.
  DesignRequest fourth = request_of(4, "1000").design;
  EXPECT_NE(designed_text(fourth).find("\n  Supply    +-15 V\n"), std::string::npos);
  DesignRequest classic = request_of(2, "1000").design;
  EXPECT_NE(designed_text(classic).find("Vcc/ee   +-5 to 22 Vdc"), std::string::npos);
  fourth.opamp.supply_v = 5;
  EXPECT_NE(designed_text(fourth).find("\n  Supply    +-5 V\n"), std::string::npos);

  struct Case {
    const char* part;
    std::optional<double> supply;
    std::optional<double> swing;
    double swing_vpp;  // what the slew check follows
    bool supply_ok;
  };
  const std::vector<Case> cases{
      {"TL072", std::nullopt, std::nullopt, 27, true},  // 15 V less 1.5 V a rail, twice
      {"TL072", 12, std::nullopt, 21, true},
      {"TL072", 12, 8, 8, true},                          // --swing as given
      {"MCP6002", std::nullopt, std::nullopt, 29.95, false},  // a 6 V part on +-15 V
      {"MCP6002", 2.5, std::nullopt, 4.95, true},           // rail to rail
      {"LM741", 20, std::nullopt, 38, false},                // 40 V, above its 36
  };
  for (const Case& c : cases) {
    AnalyzeRequest request = request_of(4, "1000");
    request.opamp.name = c.part;
    request.opamp.supply_v = c.supply;
    request.opamp.swing_vpp = c.swing;
    const nlohmann::json json = analysed(request);
    EXPECT_NEAR(json["opamp"]["swing_vpp"].get<double>(), c.swing_vpp, 1e-9) << c.part;
    EXPECT_EQ(json["opamp"]["supply_v"].get<double>(), c.supply.value_or(15)) << c.part;
    EXPECT_EQ(json["opamp"]["supply_ok"].get<bool>(), c.supply_ok) << c.part;
    EXPECT_EQ(warned_of(json, "supply"), !c.supply_ok) << c.part;
  }
  // The classic circuits follow 10 Vpp unless a supply is named.
  AnalyzeRequest plain = request_of(2, "1000");
  plain.opamp.name = "TL072";
  EXPECT_EQ(analysed(plain)["opamp"]["swing_vpp"], 10);
  // A supply that leaves the output nothing is refused.
  AnalyzeRequest starved = request_of(4, "1000");
  starved.opamp.name = "TL072";
  starved.opamp.supply_v = 1.2;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_analyze_command(starved, out, err), 2);
  EXPECT_NE(err.str().find("leaves op-amp TL072 no swing"), std::string::npos) << err.str();
}

TEST(OpAmpAuto, TakesTheLeastCapablePartThatPassesItsOwnChecks) {
  const auto table = read_opamp_table(kData / kOpAmpTableName);
  struct Case {
    int order;
    const char* cutoff;
    std::optional<double> supply;
  };
  for (const Case& c : std::vector<Case>{{4, "1000", {}}, {6, "20000", {}}, {4, "1000", 2.5},
                                         {8, "50000", {}}}) {
    AnalyzeRequest request = request_of(c.order, c.cutoff);
    request.opamp.name = "auto";
    request.opamp.supply_v = c.supply;
    const nlohmann::json json = analysed(request);
    const std::string name = json["opamp"]["name"];
    const OpAmpPart* chosen = find_opamp(table, name);
    ASSERT_NE(chosen, nullptr) << c.cutoff;
    // It passes every check it is put to, and says why it was taken.
    EXPECT_EQ(json["opamp"]["gbw_ok"], true) << name;
    EXPECT_EQ(json["opamp"]["slew_ok"], true) << name;
    EXPECT_EQ(json["opamp"]["supply_ok"], true) << name;
    for (const auto& stage : json["stages"]) EXPECT_NE(stage["gbw_ok"], false) << name;
    EXPECT_FALSE(warned_of(json, "gbw") || warned_of(json, "stage-gbw") ||
                 warned_of(json, "slew") || warned_of(json, "supply"))
        << json["warnings"].dump();
    EXPECT_EQ(json["opamp"]["choice"].get<std::string>().rfind(name + ", the least GBW", 0), 0u);
    // No part of less GBW for that supply passes: each one asked for by name
    // fails a check.
    for (const OpAmpPart& part : table) {
      const double total = 2 * c.supply.value_or(15);
      if (part.gbw_hz >= chosen->gbw_hz || total < part.supply_min_v ||
          total > part.supply_max_v) {
        continue;
      }
      AnalyzeRequest named = request;
      named.opamp.name = part.name;
      const nlohmann::json other = analysed(named);
      bool passes = other["opamp"]["gbw_ok"] == true && other["opamp"]["slew_ok"] == true;
      for (const auto& stage : other["stages"]) passes = passes && stage["gbw_ok"] != false;
      EXPECT_FALSE(passes) << part.name << " would do for " << c.cutoff << " Hz";
    }
  }
  // The design report names the part and why; a filter no part can serve
  // says so and keeps ideal op-amps.
  DesignRequest design = request_of(6, "20000").design;
  design.opamp.name = "AUTO";
  const std::string text = designed_text(design);
  EXPECT_NE(text.find("\n  Op-amp    "), std::string::npos) << text;
  AnalyzeRequest fast = request_of(4, "1e6");
  fast.opamp.name = "auto";
  const nlohmann::json none = analysed(fast);
  EXPECT_TRUE(none["opamp"]["name"].is_null());
  EXPECT_NE(none["opamp"]["choice"].get<std::string>().find("no part of the table"),
            std::string::npos);
  // --compensate needs its op-amp before the design.
  AnalyzeRequest compensated = request_of(4, "1000");
  compensated.opamp.name = "auto";
  compensated.design.compensate = true;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_analyze_command(compensated, out, err), 2);
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

TEST(AnalyzeInTime, BeyondTheClassicCircuitsTheDelayStepAndHeadroomComeWithTheReport) {
  // An inverting fourth-order Bessel: its step settles at the gain, signed.
  AnalyzeRequest bessel = request_of(4, "1000");
  bessel.design.choice.alignment = Alignment::Bessel;
  bessel.design.alignment_given = true;
  bessel.design.choice.topology = Topology::Mfb;
  bessel.design.choice.gain = 2;
  const nlohmann::json json = analysed(bessel);
  ASSERT_TRUE(json.contains("group_delay") && json.contains("step") && json.contains("headroom"));
  EXPECT_NEAR(json["step"]["final"].get<double>(), 2, 0.02);  // two inverting stages
  EXPECT_LT(json["step"]["overshoot_pct"].get<double>(), 1);  // Bessel: under 1 %
  EXPECT_LT(json["group_delay"]["variation_s"].get<double>(),
            0.05 * json["group_delay"]["delay_s"].get<double>());  // flat delay
  EXPECT_GT(json["step"]["settling_01pct_s"].get<double>(),
            json["step"]["settling_1pct_s"].get<double>());
  EXPECT_NEAR(json["headroom"]["input_vpp"].get<double>(), 27.0 / 2, 0.2);
  // The classic circuits keep their report unless asked.
  AnalyzeRequest classic = request_of(2, "1000");
  EXPECT_FALSE(analysed(classic).contains("step"));
  classic.time = true;
  const nlohmann::json asked = analysed(classic);
  EXPECT_TRUE(asked.contains("step") && asked.contains("headroom"));
  classic.design.json = false;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_analyze_command(classic, out, err), 0);
  for (const char* line : {"\ngroup delay ", "\nstep response ", "\nimpulse response ",
                           "\nheadroom "}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

TEST(AnalyzeNoise, TheJsonSumsTheSourcesAndTheOpAmpsDensitiesComeFromTheTable) {
  AnalyzeRequest request = request_of(4, "1000");
  request.noise.asked = true;
  const nlohmann::json plain = analysed(request)["noise"];
  // Ideal op-amps: the resistors alone.
  for (const auto& c : plain["contributions"]) {
    EXPECT_EQ(c["source"].get<std::string>()[0], 'R') << c["source"];
  }
  double power = 0;
  for (const auto& c : plain["contributions"]) power += std::pow(c["rms_v"].get<double>(), 2);
  EXPECT_NEAR(std::sqrt(power) / plain["output_rms_v"].get<double>(), 1, 1e-12);
  EXPECT_EQ(plain["from_hz"], 10);
  EXPECT_EQ(plain["to_hz"], 10000);
  // A part's densities add its op-amps' noise; --en overrides them.
  request.opamp.name = "NE5532";
  const nlohmann::json part = analysed(request)["noise"];
  EXPECT_EQ(part["opamp_en_v_per_rt_hz"], 5e-9);
  EXPECT_GT(part["output_rms_v"].get<double>(), plain["output_rms_v"].get<double>());
  request.noise.en_nv = 0.0;
  request.noise.in_fa = 0.0;
  const nlohmann::json silent = analysed(request)["noise"];
  // Silenced, the part leaves the resistors' noise, changed only a little by
  // its finite bandwidth.
  EXPECT_NEAR(silent["output_rms_v"].get<double>() / plain["output_rms_v"].get<double>(), 1, 1e-3);
  // A band of its own.
  request.noise.band = "100:2000";
  EXPECT_EQ(analysed(request)["noise"]["to_hz"], 2000);
  request.noise.band = "2000:100";
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_analyze_command(request, out, err), 2);
}

}  // namespace
}  // namespace zeld
