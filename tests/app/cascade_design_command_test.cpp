// `zeld design` beyond the classic design: its refusals, the order a
// stopband request takes, and what the report and the JSON say of the
// stages, on the classic circuits and off them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/analyze_command.h"
#include "app/design_command.h"
#include "app/design_request.h"
#include "cascade/prototype.h"

namespace zeld {
namespace {

const std::filesystem::path kTables = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

struct Result {
  int status;
  std::string out;
  std::string err;
};

DesignRequest request_for(std::optional<int> order, const std::string& cutoff = "1000") {
  DesignRequest request;
  request.order = order;
  request.cutoff = cutoff;
  request.tolerance = "5";
  request.data_directory = kTables;
  return request;
}

Result design(const DesignRequest& request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_design_command(request, out, err);
  return {status, out.str(), err.str()};
}

TEST(CascadeDesignCommand, RefusesWhatItCannotDesignInOneLine) {
  const auto with = [](auto change) {
    DesignRequest request = request_for(4);
    change(request);
    return request;
  };
  const std::vector<std::pair<DesignRequest, std::string>> refusals{
      {with([](auto& r) { r.order = 11; }), "zeld: the order must be from 1 to 10\n"},
      {with([](auto& r) {
         r.alignment_given = true;
         r.order = 2;
         r.choice.type = FilterType::Highpass;
       }),
       "zeld: the classic alignment designs unity-gain low-pass Sallen-Key filters of order 1, "
       "2 or 3\n"},
      {with([](auto& r) { r.choice.gain = 0.5; }), "zeld: the gain must be from 1 to 100 V/V\n"},
      {with([](auto& r) { r.choice.gain = 101; }), "zeld: the gain must be from 1 to 100 V/V\n"},
      {with([](auto& r) { r.ripple_db = 3.5; }), "zeld: the ripple must be from 0.01 to 3 dB\n"},
      {with([](auto& r) {
         r.ripple_db = 1;
         r.choice.alignment = Alignment::Bessel;
       }),
       "zeld: --ripple is the chebyshev alignment's; this design is bessel\n"},
      {with([](auto& r) { r.stopband_hz = 2000; }),
       "zeld: --stopband and --attenuation go together\n"},
      {with([](auto& r) {
         r.stopband_hz = 2000;
         r.attenuation_db = 20;
       }),
       "zeld: --order and --stopband cannot both be given\n"},
      {with([](auto& r) { r.order.reset(); }),
       "zeld: --order or --stopband with --attenuation is required\n"},
      {with([](auto& r) {
         r.order.reset();
         r.stopband_hz = 500;
         r.attenuation_db = 20;
       }),
       "zeld: the stopband of a low-pass must lie above its cutoff\n"},
      {with([](auto& r) {
         r.order.reset();
         r.stopband_hz = 1100;
         r.attenuation_db = 60;
       }),
       "zeld: no order up to 10 of the butterworth alignment is 60 dB down at 1100 Hz\n"},
      {with([](auto& r) { r.png = "picture.png"; }),
       "zeld: --png draws the classic circuits' PC screen; this design has none\n"},
  };
  for (const auto& [request, message] : refusals) {
    const Result result = design(request);
    EXPECT_EQ(result.status, 2) << message;
    EXPECT_EQ(result.err, message);
    EXPECT_TRUE(result.out.empty()) << message;
  }
}

TEST(CascadeDesignCommand, AStopbandRequestTakesTheLeastOrderThatMeetsIt) {
  struct Case {
    Alignment alignment;
    FilterType type;
    double stopband_hz;
    double attenuation_db;
  };
  const Case cases[] = {{Alignment::Butterworth, FilterType::Lowpass, 2000, 40},
                        {Alignment::Bessel, FilterType::Lowpass, 5000, 45},
                        {Alignment::Chebyshev, FilterType::Lowpass, 1500, 50},
                        {Alignment::Chebyshev, FilterType::Highpass, 400, 66},
                        {Alignment::Butterworth, FilterType::Highpass, 999, 0.1}};
  for (const Case& c : cases) {
    DesignRequest request = request_for(std::nullopt);
    request.choice.alignment = c.alignment;
    request.choice.type = c.type;
    request.stopband_hz = c.stopband_hz;
    request.attenuation_db = c.attenuation_db;
    request.json = true;
    const Result result = design(request);
    ASSERT_EQ(result.status, 0) << result.err;
    const int order = nlohmann::json::parse(result.out)["order"].get<int>();
    const auto attenuation = [&](int n) {
      return -stages_gain_db(prototype_stages(c.alignment, c.type, n, 0.5, 1000), c.stopband_hz);
    };
    EXPECT_GE(attenuation(order), c.attenuation_db) << order;
    if (order > 1) {
      EXPECT_LT(attenuation(order - 1), c.attenuation_db) << order;
    }
  }
}

TEST(CascadeDesignCommand, TheGainGoesWhereTheResponseIsLeastSensitive) {
  struct Placement {
    Topology topology;
    FilterType type;
    int order;
    double gain;
    const char* placed;
    std::vector<double> gains;
  };
  // Sallen-Key: the gain in the low-Q stage, where it raises Q's
  // sensitivity least, while that keeps Q steady; a gain stage of its own
  // where no stage of the filter can take the gain so (gain 10: Q would
  // move 3 % for 1 % of a part); a multiple-feedback high-pass: in the
  // first-order stage, whose gain is a resistor ratio (a pair's is a
  // capacitor ratio).
  const std::vector<Placement> placements{
      {Topology::SallenKey, FilterType::Lowpass, 4, 2, "first", {2, 1}},
      {Topology::SallenKey, FilterType::Lowpass, 4, 10, "separate", {1, 1, 10}},
      {Topology::Mfb, FilterType::Highpass, 5, 8, "first", {-8, -1, -1}},
  };
  for (const Placement& p : placements) {
    DesignRequest request = request_for(p.order);
    request.tolerance = "1";
    request.choice.alignment = Alignment::Butterworth;
    request.choice.topology = p.topology;
    request.choice.type = p.type;
    request.choice.gain = p.gain;
    request.json = true;
    const Result result = design(request);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["gain_stages"], p.placed) << p.order;
    ASSERT_EQ(json["stages"].size(), p.gains.size());
    for (std::size_t i = 0; i < p.gains.size(); ++i) {
      EXPECT_NEAR(json["stages"][i]["gain"].get<double>(), p.gains[i], 1e-12) << p.order;
    }
  }
  // Asked for, a placement is kept, and the Design line names it.
  DesignRequest request = request_for(4);
  request.choice.alignment = Alignment::Butterworth;
  request.choice.gain = 10;
  request.choice.gain_stages = GainStages::Last;
  const Result result = design(request);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(", the gain in the last stage\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Stage 2   sallen-key pair, f0 1000 Hz, Q 1.3066, gain +10"),
            std::string::npos)
      << result.out;
}

TEST(CascadeDesignCommand, TheJsonHoldsTheStagesAndEachPartsStage) {
  DesignRequest request = request_for(5);
  request.choice.alignment = Alignment::Chebyshev;
  request.choice.topology = Topology::Mfb;
  request.choice.type = FilterType::Highpass;
  request.choice.gain = 8;
  request.choice.gain_stages = GainStages::Even;
  request.json = true;
  const Result result = design(request);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["gain_stages"], "even");
  EXPECT_EQ(json["type"], "highpass");
  EXPECT_EQ(json["topology"], "mfb");
  EXPECT_EQ(json["ripple_db"], 0.5);
  EXPECT_EQ(json["cutoff_definition"], "passband edge");
  EXPECT_EQ(json["gain"], -8.0);  // three inverting stages
  EXPECT_LT(json["f_3db_hz"].get<double>(), 1000);
  ASSERT_EQ(json["stages"].size(), 3u);
  EXPECT_EQ(json["stages"][0]["kind"], "real");
  EXPECT_TRUE(json["stages"][0]["q"].is_null());
  EXPECT_EQ(json["stages"][2]["kind"], "pair");
  EXPECT_EQ(json["stages"][2]["topology"], "mfb");
  std::size_t listed = 0;
  for (const auto& stage : json["stages"]) {
    EXPECT_NEAR(stage["gain"].get<double>(), -2, 1e-12);
    for (const auto& label : stage["parts"]) {
      ++listed;
      bool found = false;
      for (const auto& part : json["parts"]) {
        if (part["label"] == label) found = part["stage"] == stage["stage"];
      }
      EXPECT_TRUE(found) << label;
    }
  }
  EXPECT_EQ(listed, json["parts"].size());
}

TEST(CascadeDesignCommand, BeyondTheClassicReachTheReportSaysWhichAlignmentItTook) {
  const Result result = design(request_for(4));
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  std::string banner;
  std::string design_line;
  std::getline(lines, banner);
  std::getline(lines, design_line);
  EXPECT_EQ(banner, "ZELD - 4TH ORDER BUTTERWORTH LOW-PASS ACTIVE OP-AMP FILTER");
  EXPECT_EQ(design_line,
            "  Design    butterworth alignment (the classic design is a "
            "unity-gain low-pass Sallen-Key filter of order 1, 2 or 3), best fit, E12 "
            "capacitors first, each stage's impedance from its frequency");
  EXPECT_NE(result.out.find("  Stage 2   sallen-key pair, f0 1000 Hz, Q 1.3066, gain +1\n"),
            std::string::npos);
}

TEST(CascadeDesignCommand, EveryRequestsDesignHoldsItsCascade) {
  for (int order = 1; order <= 3; ++order) {
    for (const bool classic : {true, false}) {
      DesignRequest request = request_for(order);
      if (!classic) request.choice.alignment = Alignment::Butterworth;
      DesignOutcome outcome;
      std::ostringstream err;
      ASSERT_EQ(design_for_request(request, outcome, err), 0) << err.str();
      EXPECT_TRUE(outcome.classic_circuit);
      const FilterOrder filter_order = static_cast<FilterOrder>(order);
      ASSERT_EQ(
          outcome.cascade.parts.size(),
          static_cast<std::size_t>(resistor_count(filter_order) + capacitor_count(filter_order)));
      EXPECT_EQ(outcome.cascade.order(), order);
      EXPECT_EQ(outcome.cascade.part("R1")->chosen, outcome.sheet.chosen_r[1]);
      EXPECT_EQ(outcome.cascade.part("C1")->ideal, outcome.sheet.ideal_c[1]);
    }
  }
  DesignRequest request = request_for(4);
  DesignOutcome outcome;
  std::ostringstream err;
  ASSERT_EQ(design_for_request(request, outcome, err), 0) << err.str();
  EXPECT_FALSE(outcome.classic_circuit);
  EXPECT_EQ(outcome.cascade.order(), 4);
  EXPECT_EQ(outcome.cascade.alignment, Alignment::Butterworth);
}

TEST(CascadeDesignCommand, TheButterworthJsonOnTheClassicCircuitsHoldsTheCascadeFields) {
  const std::vector<std::string> keys{
      "order",           "cutoff_hz", "tolerance_pct", "resistor_table",    "type",    "alignment",
      "ripple_db",       "topology",  "gain",          "cutoff_definition", "fit",     "capacitors",
      "resistance_ohms", "stages",    "parts",         "response",          "warnings"};
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    DesignRequest request = request_for(order);
    request.choice.alignment = Alignment::Butterworth;
    request.json = true;
    const Result result = design(request);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::ordered_json::parse(result.out);
    std::vector<std::string> written;
    for (const auto& [key, value] : json.items()) written.push_back(key);
    EXPECT_EQ(written, keys);
    EXPECT_EQ(json["type"], "lowpass");
    EXPECT_TRUE(json["ripple_db"].is_null());
    EXPECT_EQ(json["topology"], "sallen-key");
    EXPECT_EQ(json["gain"], 1.0);
    EXPECT_EQ(json["cutoff_definition"], "-3 dB");
    // The classic circuits: a real pole for the odd orders, then a pair.
    const auto& stages = json["stages"];
    ASSERT_EQ(stages.size(), order == 1 ? 1u : order == 2 ? 1u : 2u);
    const double pair_q = order == 2 ? std::sqrt(0.5) : 1.0;
    std::size_t listed = 0;
    for (const auto& stage : stages) {
      const bool real = stage["kind"] == "real";
      EXPECT_EQ(real, order != 2 && stage["stage"] == 1) << stage;
      EXPECT_EQ(stage["topology"], "sallen-key");
      EXPECT_NEAR(stage["f0_hz"].get<double>(), 1000, 1e-9);
      if (real) {
        EXPECT_TRUE(stage["q"].is_null());
      } else {
        EXPECT_NEAR(stage["q"].get<double>(), pair_q, 1e-12);
      }
      EXPECT_EQ(stage["gain"], 1.0);
      for (const auto& label : stage["parts"]) {
        ++listed;
        std::size_t found = 0;
        for (const auto& part : json["parts"]) {
          found += part["label"] == label && part["stage"] == stage["stage"];
        }
        EXPECT_EQ(found, 1u) << label;
      }
    }
    EXPECT_EQ(listed, json["parts"].size());
    // Each part's members as before, with its stage after the label.
    const std::vector<std::string> part_keys{"label", "stage", "ideal", "chosen", "text", "unit"};
    std::vector<std::string> part_written;
    for (const auto& [key, value] : json["parts"][0].items()) part_written.push_back(key);
    EXPECT_EQ(part_written, part_keys);
  }
  // The classic design's JSON has none of them.
  DesignRequest classic = request_for(3);
  classic.json = true;
  const auto json = nlohmann::json::parse(design(classic).out);
  for (const char* key : {"type", "gain", "stages"}) EXPECT_FALSE(json.contains(key)) << key;
  EXPECT_FALSE(json["parts"][0].contains("stage"));
}

// The stage gains' product drifts in its last digits (10.000000000000002 for
// a 4th-order Bessel of gain 10); the reported gain is the requested one,
// signed by the inverting stages.
TEST(CascadeDesignCommand, TheReportedGainIsTheRequestedOneExactlySigned) {
  struct Case {
    int order;
    Alignment alignment;
    Topology topology;
    double gain;
    double reported;
  };
  const Case cases[] = {{4, Alignment::Bessel, Topology::Mfb, 10, 10},
                        {5, Alignment::Bessel, Topology::Mfb, 10, -10},
                        {6, Alignment::Chebyshev, Topology::Mfb, 7.3, -7.3},
                        {7, Alignment::Butterworth, Topology::SallenKey, 3.3, 3.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    DesignRequest request = request_for(c.order);
    request.choice.alignment = c.alignment;
    request.choice.topology = c.topology;
    request.choice.gain = c.gain;
    request.json = true;
    const Result designed = design(request);
    ASSERT_EQ(designed.status, 0) << designed.err;
    EXPECT_EQ(nlohmann::json::parse(designed.out)["gain"].get<double>(), c.reported);
    AnalyzeRequest analyze;
    analyze.design = request;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run_analyze_command(analyze, out, err), 0) << err.str();
    EXPECT_EQ(nlohmann::json::parse(out.str())["gain"].get<double>(), c.reported);
  }
}

}  // namespace
}  // namespace zeld
