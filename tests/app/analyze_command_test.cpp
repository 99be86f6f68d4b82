// `zeld analyze` and `zeld spice`: their figures against the design's own
// values, their refusals, and the netlist run through ngspice.
#include "app/analyze_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "analysis/classic_cascade.h"

namespace zeld {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

struct Result {
  int status;
  std::string out;
  std::string err;
};

DesignRequest design_request(int order, const std::string& cutoff, const std::string& tolerance) {
  DesignRequest design;
  design.order = order;
  design.cutoff = cutoff;
  design.tolerance = tolerance;
  design.data_directory = kData;
  return design;
}

Result analyze(AnalyzeRequest request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_analyze_command(request, out, err);
  return {status, out.str(), err.str()};
}

AnalyzeRequest json_request(int order, const std::string& cutoff, const std::string& tolerance) {
  AnalyzeRequest request;
  request.design = design_request(order, cutoff, tolerance);
  request.design.json = true;
  return request;
}

nlohmann::json analyze_json(const AnalyzeRequest& request) {
  const Result result = analyze(request);
  EXPECT_EQ(result.status, 0) << result.err;
  return nlohmann::json::parse(result.out);
}

// The parts of `zeld design --json` as the value arrays of the analysis.
ClassicValues design_values(int order, const std::string& cutoff, const std::string& tolerance,
                            const char* set) {
  DesignRequest request = design_request(order, cutoff, tolerance);
  request.json = true;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_design_command(request, out, err), 0) << err.str();
  ClassicValues values;
  const auto design = nlohmann::json::parse(out.str());
  for (const auto& part : design["parts"]) {
    const std::string label = part["label"];
    const int k = label[1] - '0';
    // The design writes each single as the shortest decimal that reads back
    // to it: read back to that single, the very value the analysis used.
    (label[0] == 'R' ? values.r[k] : values.c[k]) = part[set].get<float>();
  }
  return values;
}

// |H|^2 of the textbook transfer of each order's circuit, ideal op-amps.
double textbook_power(int order, const ClassicValues& v, double f) {
  const std::complex<double> s(0, 2 * std::numbers::pi * f);
  const auto pole = [&](double r, double c) { return 1.0 / (1.0 + s * r * c); };
  const auto sallen_key = [&](double ra, double rb, double cg, double cf) {
    return 1.0 / (s * s * ra * rb * cg * cf + s * cg * (ra + rb) + 1.0);
  };
  std::complex<double> h =
      order == 2 ? sallen_key(v.r[1], v.r[2], v.c[1], v.c[2]) : pole(v.r[1], v.c[1]);
  if (order == 3) h *= sallen_key(v.r[3], v.r[4], v.c[3], v.c[2]);
  return std::norm(h);
}

TEST(AnalyzeCommand, FiguresOfBothValueSetsMatchTheTextbookCircuits) {
  for (const int order : {1, 2, 3}) {
    for (const char* tolerance : {"1", "5", "10"}) {
      for (const char* cutoff : {"1000", "33", "2.2e6"}) {
        const auto json = analyze_json(json_request(order, cutoff, tolerance));
        for (const char* set : {"ideal", "chosen"}) {
          const ClassicValues values = design_values(order, cutoff, tolerance, set);
          const double f = json[set]["f_3db_hz"];
          const std::string where =
              std::to_string(order) + "/" + cutoff + "/" + tolerance + " " + set;
          EXPECT_NEAR(textbook_power(order, values, f), 0.5, 1e-9) << where;
          const double fc = json["cutoff_hz"];
          EXPECT_NEAR(json[set]["deviation_pct"].get<double>(), (f - fc) / fc * 100, 1e-9);
          EXPECT_NEAR(json[set]["gain_db"]["10x"].get<double>(),
                      10 * std::log10(textbook_power(order, values, 10 * fc)), 1e-9)
              << where;
          if (order == 1) {
            EXPECT_NEAR(f * 2 * std::numbers::pi * values.r[1] * values.c[1], 1, 1e-9);
          }
        }
      }
    }
  }
}

TEST(AnalyzeCommand, JsonHasTheAgreedShape) {
  AnalyzeRequest request = json_request(3, "1000", "5");
  request.opamp.gbw_hz = 1e6;
  request.opamp.a0 = 1e5;
  request.spread = 300;
  request.seed = 9;
  const auto json = analyze_json(request);
  EXPECT_EQ(json["order"], 3);
  EXPECT_EQ(json["cutoff_hz"], 1000);
  EXPECT_EQ(json["tolerance_pct"], 5);
  EXPECT_EQ(json["opamp"], (nlohmann::json{{"model", "single-pole"},
                                           {"gbw_hz", 1e6},
                                           {"a0", 1e5},
                                           {"name", nullptr},
                                           {"slew_v_per_us", nullptr},
                                           {"swing_vpp", 10},
                                           {"gbw_ok", true},
                                           {"slew_ok", nullptr}}));
  EXPECT_GT(json["required_gbw_hz"].get<double>(), 1e3);
  ASSERT_EQ(json["stages"].size(), 2u);
  EXPECT_EQ(json["stages"][1]["opamp"], "IC2");
  EXPECT_GT(json["stages"][1]["required_slew_v_per_us"].get<double>(), 0);
  const auto& sections = json["chosen"]["sections"];
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0]["kind"], "real");
  EXPECT_TRUE(sections[0]["q"].is_null());
  EXPECT_EQ(sections[1]["kind"], "pair");
  EXPECT_TRUE(sections[1]["q"].is_number());
  for (const char* key : {"2x", "10x", "100x"})
    EXPECT_TRUE(json["ideal"]["gain_db"][key].is_number());
  const auto& spread = json["spread"];
  EXPECT_EQ(spread["samples"], 300);
  EXPECT_EQ(spread["seed"], 9);
  EXPECT_EQ(spread["cap_tolerance_pct"], 5);
  for (const char* figure : {"f_3db_hz", "gain_db_at_cutoff"}) {
    double previous = -INFINITY;
    for (const char* key : {"min", "p0_5", "p5", "p50", "p95", "p99_5", "max"}) {
      const double value = spread[figure][key];
      EXPECT_GE(value, previous) << figure << " " << key;
      previous = value;
    }
  }
  EXPECT_LE(spread["corners"]["f_3db_hz"]["min"].get<double>(),
            spread["f_3db_hz"]["min"].get<double>());
  EXPECT_GE(spread["corners"]["f_3db_hz"]["max"].get<double>(),
            spread["f_3db_hz"]["max"].get<double>());
}

TEST(AnalyzeCommand, TextSetsTheTwoValueSetsSideBySide) {
  AnalyzeRequest request;
  request.design = design_request(2, "1000", "5");
  const Result result = analyze(request);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Second-order low-pass filter, cutoff 1000 Hz, 5 % resistors, ideal op-amp\n"
            "                        ideal values      chosen values\n"
            "-3 dB frequency         1000.97 Hz        950.968 Hz\n"
            "deviation               +0.097 %          -4.903 %\n"
            "section 1, pair f0      1000.97 Hz        933.523 Hz\n"
            "section 1, pair Q       0.7071            0.7206\n"
            "gain at 2x cutoff       -12.29 dB         -13.37 dB\n"
            "gain at 10x cutoff      -39.98 dB         -41.19 dB\n"
            "gain at 100x cutoff     -79.98 dB         -81.19 dB\n"
            "required GBW            13864.3 Hz (the chosen values' -3 dB point within 1 %)\n"
            "IC1 needs               GBW 13864.3 Hz, slew rate 0.02113 V/us (10 Vpp)\n"
            "Warning: R1 is 910 ohm, below 1 kohm: a heavy load on the source that drives the "
            "filter's input\n"
            "Warning: R2 is 910 ohm, below 1 kohm: a heavy load, through the parts around it, on "
            "the op-amp output and the source that drive its nodes\n");
  // Beyond the resistor class one line says so.
  request.design = design_request(3, "1000", "5");
  EXPECT_NE(analyze(request).out.find("The chosen parts miss the requested cutoff by 44.96 %, "
                                      "more than the 5 % resistor tolerance.\n"),
            std::string::npos);
}

TEST(AnalyzeCommand, SweepPrintsBothValueSetsAsCsv) {
  AnalyzeRequest request;
  request.design = design_request(1, "1000", "5");
  request.sweep = "";
  const Result full = analyze(request);
  ASSERT_EQ(full.status, 0) << full.err;
  std::istringstream lines(full.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 202u);
  EXPECT_EQ(rows[0], "f_hz,ideal_gain_db,ideal_phase_deg,chosen_gain_db,chosen_phase_deg");
  EXPECT_EQ(rows[1].substr(0, 3), "10,");
  EXPECT_EQ(rows[101].substr(0, 5), "1000,");
  EXPECT_EQ(rows[201].substr(0, 7), "100000,");

  request.sweep = "10:1e4:4";
  request.design.json = true;
  const auto json = nlohmann::json::parse(analyze(request).out);
  ASSERT_EQ(json["sweep"].size(), 4u);
  EXPECT_NEAR(json["sweep"][2]["f_hz"].get<double>(), 1000, 1e-9);
  // A single pole at the ideal values' f0 (1000.97 Hz): -3.0062 dB and -44.97 degrees at 1 kHz.
  EXPECT_NEAR(json["sweep"][2]["ideal_gain_db"].get<double>(), -3.00607, 1e-5);
  EXPECT_NEAR(json["sweep"][2]["ideal_phase_deg"].get<double>(), -44.9721, 1e-4);
}

TEST(AnalyzeCommand, RefusesWhatZeldDesignRefusesAndBadOptions) {
  struct Case {
    const char* what;
    AnalyzeRequest request;
    int status;
    const char* message;
  };
  const auto with = [](auto change) {
    AnalyzeRequest request;
    request.design = design_request(1, "1000", "5");
    change(request);
    return request;
  };
  const Case cases[] = {
      {"order", with([](AnalyzeRequest& r) { r.design.order = 11; }), 2,
       "zeld: the order must be from 1 to 10\n"},
      {"cutoff", with([](AnalyzeRequest& r) { r.design.cutoff = "0"; }), 2,
       "zeld: Cutoff frequency must be greater then 0.\n"},
      {"sweep", with([](AnalyzeRequest& r) { r.sweep = "100:10"; }), 2, "zeld: --sweep takes"},
      {"points", with([](AnalyzeRequest& r) { r.sweep = "1:10:1.5"; }), 2, "zeld: --sweep takes"},
      {"gbw", with([](AnalyzeRequest& r) { r.opamp.gbw_hz = 0; }), 2,
       "zeld: the op-amp's gain-bandwidth product must be above zero"},
      {"a0", with([](AnalyzeRequest& r) { r.opamp.a0 = -3; }), 2,
       "zeld: the op-amp's open-loop gain must be above zero"},
      {"spread", with([](AnalyzeRequest& r) { r.spread = 0; }), 2, "zeld: --spread takes"},
      {"cap", with([](AnalyzeRequest& r) { r.spread = 10, r.cap_tolerance_pct = 150; }), 2,
       "zeld: --cap-tolerance takes"},
      {"data", with([](AnalyzeRequest& r) { r.design.data_directory = "/nonexistent"; }), 1,
       "zeld: Path not found: /nonexistent\n"},
      {"range", with([](AnalyzeRequest& r) { r.design.cutoff = "1e-30"; }), 1,
       "zeld: the response has no -3 dB point between 1e-06 Hz and 1e+12 Hz\n"},
  };
  for (const Case& c : cases) {
    const Result result = analyze(c.request);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << c.what << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << c.what;
  }
}

TEST(SpiceCommand, WritesTheNetlistToAFileOrStdout) {
  SpiceRequest request;
  request.design = design_request(2, "1000", "5");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run_spice_command(request, out, err), 0) << err.str();
  EXPECT_EQ(
      out.str().rfind("* ZELD second-order low-pass filter, chosen values, cutoff 1000 Hz\n", 0),
      0u);
  EXPECT_NE(out.str().find("R3 out ic1_n 1800\n"), std::string::npos) << out.str();
  request.ideal = true;
  request.output = std::filesystem::path(testing::TempDir()) / "zeld-ideal.cir";
  std::ostringstream none;
  ASSERT_EQ(run_spice_command(request, none, err), 0) << err.str();
  EXPECT_TRUE(none.str().empty());
  std::ifstream file(*request.output);
  const std::string written((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(written.find("R3 out ic1_n 1750\n"), std::string::npos) << written;
  request.opamp.gbw_hz = -1;
  EXPECT_EQ(run_spice_command(request, none, err), 2);
}

}  // namespace
}  // namespace zeld
