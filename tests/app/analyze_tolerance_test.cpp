// `zeld analyze` with the real op-amp and the parts' tolerances: the
// warnings, the miss line, the sensitivities, the yield and the allocation as
// the command gives them, and their refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/analyze_command.h"

namespace zeld {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

AnalyzeRequest request_of(int order, const std::string& cutoff, const std::string& tolerance) {
  AnalyzeRequest request;
  request.design.order = order;
  request.design.cutoff = cutoff;
  request.design.tolerance = tolerance;
  request.design.data_directory = kData;
  return request;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(AnalyzeRequest request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_analyze_command(request, out, err);
  return {status, out.str(), err.str()};
}

nlohmann::json json_of(AnalyzeRequest request) {
  request.design.json = true;
  const Outcome result = run(request);
  EXPECT_EQ(result.status, 0) << result.err;
  return nlohmann::json::parse(result.out);
}

std::vector<std::string> warning_codes(const nlohmann::json& json) {
  std::vector<std::string> codes;
  for (const auto& warning : json["warnings"]) codes.push_back(warning["code"]);
  return codes;
}

bool has(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST(AnalyzeWarnings, EachCodeOnACaseThatRaisesIt) {
  // 10-farad capacitors at the capacitor table's end, 866-ohm resistors.
  const auto clamped = warning_codes(json_of(request_of(2, "0.00001", "1")));
  EXPECT_TRUE(has(clamped, "clamped"));
  EXPECT_TRUE(has(clamped, "value-impractical"));
  EXPECT_TRUE(has(clamped, "resistor-small"));
  // 130 uF at 1 Hz: large, but a size that is built.
  EXPECT_TRUE(has(warning_codes(json_of(request_of(2, "1", "1"))), "capacitor-large"));
  // 5.1 pF at 100 MHz.
  EXPECT_TRUE(has(warning_codes(json_of(request_of(2, "1e8", "1"))), "capacitor-small"));
  // The third order's own equations miss by 45 %.
  EXPECT_TRUE(has(warning_codes(json_of(request_of(3, "1000", "5"))), "misses-request"));
  // A slow op-amp: the GBW and the slew rate.
  AnalyzeRequest slow = request_of(2, "200000", "5");
  slow.opamp.name = "LM741";
  const auto opamp = json_of(slow);
  EXPECT_TRUE(has(warning_codes(opamp), "gbw"));
  EXPECT_TRUE(has(warning_codes(opamp), "slew"));
  EXPECT_EQ(opamp["opamp"]["name"], "LM741");
  EXPECT_EQ(opamp["opamp"]["gbw_ok"], false);
  EXPECT_EQ(opamp["stages"][0]["slew_ok"], false);
  // A 1 kHz design with a fast op-amp raises neither.
  AnalyzeRequest fast = request_of(2, "1000", "5");
  fast.opamp.name = "TL072";
  const auto codes = warning_codes(json_of(fast));
  EXPECT_FALSE(has(codes, "gbw") || has(codes, "slew") || has(codes, "misses-request"));
  // In the text, one line each.
  EXPECT_NE(run(slow).out.find("\nWarning: op-amp LM741 has a GBW of 1.5e+06 Hz; the chosen "
                               "values need "),
            std::string::npos);
}

TEST(DesignWarnings, ZeldDesignGivesThemInItsJsonForEveryDesign) {
  const auto codes_of = [](DesignRequest request) {
    request.json = true;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_design_command(request, out, err), 0) << err.str();
    return warning_codes(nlohmann::json::parse(out.str()));
  };
  // The classic design: its JSON has them, its text report stays as it is.
  DesignRequest classic = request_of(2, "1e8", "1").design;
  EXPECT_TRUE(has(codes_of(classic), "capacitor-small"));
  // A level the 5 pF floor overrides, on the classic circuits and on the cascade.
  DesignRequest level = classic;
  level.choice.alignment = Alignment::Butterworth;
  level.resistance = "1000000";
  EXPECT_TRUE(has(codes_of(level), "resistance-overridden"));
  level.order = 4;
  level.cutoff = "1e6";
  EXPECT_TRUE(has(codes_of(level), "resistance-overridden"));
  level.resistance.clear();
  EXPECT_FALSE(has(codes_of(level), "resistance-overridden"));
  // The op-amp given to zeld design is checked too.
  DesignRequest slow = request_of(2, "200000", "5").design;
  slow.opamp.name = "LM741";
  EXPECT_TRUE(has(codes_of(slow), "gbw"));
}

TEST(AnalyzeWarnings, TheMissLineNamesTheOpAmpThatCausesTheMiss) {
  AnalyzeRequest request = request_of(2, "1e7", "5");
  request.opamp.gbw_hz = 1e8;
  EXPECT_NE(run(request).out.find(
                "The chosen parts miss the requested cutoff by 6.56 %, more than the 5 % "
                "resistor tolerance: the op-amp (GBW 1e+08 Hz) causes it; with ideal op-amps "
                "they miss by 4.90 %.\n"),
            std::string::npos);
  // An op-amp of unbounded bandwidth is named by the open-loop gain that bounds it.
  request = request_of(2, "1000", "1");
  request.opamp.a0 = 3;
  const std::string gain_bound = run(request).out;
  EXPECT_NE(gain_bound.find("more than the 1 % resistor tolerance: the op-amp (A0 3) causes it; "
                            "with ideal op-amps they miss by 0.07 %.\n"),
            std::string::npos)
      << gain_bound;
  EXPECT_EQ(gain_bound.find("inf"), std::string::npos) << gain_bound;
  // A wide bandwidth with a low open-loop gain: flat through the cutoff, its
  // gain is what bounds it, not its bandwidth.
  request.opamp.gbw_hz = 1e9;
  EXPECT_NE(run(request).out.find("the op-amp (A0 3) causes it"), std::string::npos);
  // Where the values themselves miss, the op-amp is not blamed.
  request = request_of(3, "1000", "5");
  request.opamp.gbw_hz = 1e8;
  EXPECT_EQ(run(request).out.find("causes it"), std::string::npos);
}

TEST(SpiceSweep, SpansTheMinus3DbPointASlowOpAmpMoves) {
  SpiceRequest spice;
  spice.design = request_of(2, "1e8", "1").design;
  spice.opamp.gbw_hz = 1e4;  // puts the -3 dB point near 10 kHz
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_spice_command(spice, out, err), 0) << err.str();
  const std::string netlist = out.str();
  const auto ac = netlist.find(".ac dec 1000 ");
  ASSERT_NE(ac, std::string::npos);
  std::istringstream fields(netlist.substr(ac + 13));
  double from = 0;
  double to = 0;
  fields >> from >> to;
  AnalyzeRequest analyze = request_of(2, "1e8", "1");
  analyze.opamp.gbw_hz = 1e4;
  const double f_3db = json_of(analyze)["chosen"]["f_3db_hz"];
  EXPECT_LT(from, f_3db / 100);
  EXPECT_GT(to, 1e8);
}

TEST(AnalyzeTolerance, SensitivityYieldAndAllocationInTheJson) {
  AnalyzeRequest request = request_of(2, "1000", "5");
  request.tolerance.sensitivity = true;
  request.spread = 4000;
  request.tolerance.pass = "650:0.85";
  request.tolerance.stop = "3000:19";
  request.tolerance.allocate = true;
  request.tolerance.target_yield_pct = 90;
  const auto json = json_of(request);
  EXPECT_NEAR(json["sensitivity"]["f_3db_hz"]["R1"].get<double>(), -0.5, 1e-6);
  EXPECT_NEAR(json["sensitivity"]["stages"][0]["q"]["C2"].get<double>(), 0.5, 1e-6);
  const auto& yield = json["yield"];
  EXPECT_EQ(yield["samples"], 4000);
  const double fraction = yield["fraction"];
  EXPECT_EQ(yield["passed"].get<int>(), static_cast<int>(std::lround(fraction * 4000)));
  EXPECT_LT(yield["ci95"][0].get<double>(), fraction);
  EXPECT_GT(yield["ci95"][1].get<double>(), fraction);
  EXPECT_EQ(yield["mask"]["pass"]["hz"], 650);
  const auto& allocation = json["allocation"];
  EXPECT_GE(allocation["yield"]["fraction"].get<double>(), 0.9);
  EXPECT_EQ(allocation["parts"].size(), 5u);
  EXPECT_EQ(allocation["parts"][2]["part"], "R3");
  EXPECT_EQ(allocation["parts"][2]["tight"], false);  // the follower's resistor
  EXPECT_FALSE(allocation["tight"].empty());
  // The normal draw gives other circuits from the same seed.
  request.tolerance.allocate = false;
  request.tolerance.target_yield_pct.reset();
  request.tolerance.distribution = "normal";
  EXPECT_NE(json_of(request)["yield"]["passed"], yield["passed"]);
}

TEST(AnalyzeTolerance, RefusesAMaskWithoutItsSpreadAndAGoalWithoutItsSearch) {
  const struct {
    void (*change)(AnalyzeRequest&);
    int status;
    const char* message;
  } cases[] = {
      {[](AnalyzeRequest& r) { r.tolerance.pass = "800:1"; }, 2,
       "zeld: --pass and --stop give the yield of --spread N, which is missing\n"},
      {[](AnalyzeRequest& r) {
         r.spread = 100;
         r.tolerance.stop = "3000";
       },
       2,
       "zeld: --stop takes HZ:DB, a frequency and a level in dB, both above zero, not \"3000\"\n"},
      {[](AnalyzeRequest& r) { r.tolerance.target_yield_pct = 90; }, 2,
       "zeld: --target-yield is the goal of --allocate, which is missing\n"},
      {[](AnalyzeRequest& r) {
         r.spread = 100;
         r.tolerance.allocate = true;
         r.tolerance.pass = "800:1";
       },
       2, "zeld: --allocate needs --target-yield PCT\n"},
      {[](AnalyzeRequest& r) {
         r.spread = 200;
         r.tolerance.pass = "900:0.5";  // the nominal parts are 2.3 dB down there
         r.tolerance.allocate = true;
         r.tolerance.target_yield_pct = 50;
       },
       2, "zeld: no tolerance classes reach a yield of 50 %: the tightest reach 0 %\n"},
  };
  for (const auto& c : cases) {
    AnalyzeRequest request = request_of(2, "1000", "5");
    c.change(request);
    const Outcome result = run(request);
    EXPECT_EQ(result.status, c.status) << c.message;
    EXPECT_EQ(result.err, c.message);
    EXPECT_TRUE(result.out.empty());
  }
}

}  // namespace
}  // namespace zeld
