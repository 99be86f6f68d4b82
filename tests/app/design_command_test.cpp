// `zeld design`: the scripted design, its text and JSON reports and its exit
// statuses.
#include "app/design_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "image/png_writer.h"

namespace zeld {
namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result run(int order, const std::string& cutoff, const std::string& tolerance, bool json = false,
           std::optional<std::filesystem::path> png = std::nullopt,
           std::filesystem::path data = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld") {
  DesignRequest request;
  request.order = order;
  request.cutoff = cutoff;
  request.tolerance = tolerance;
  request.json = json;
  request.png = std::move(png);
  request.data_directory = std::move(data);
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_design_command(request, out, err);
  return {status, out.str(), err.str()};
}

TEST(DesignCommand, PrintsTheReportRowsAsTheyReadOnTheScreen) {
  const Result result = run(1, "1000", "5");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string expected =
      "                 ZELD - FIRST ORDER LOW-PASS ACTIVE OP-AMP FILTER\n"
      "  R1        1.8 K\xCE\xA9\n"
      "  R2        1.8 K\xCE\xA9\n"
      "  C1        .091 uf\n"
      "  IC1       NE531N\n"
      "  Cut Off   1 KHz\n"
      "  Vcc/ee   +-5 to 22 Vdc\n";
  EXPECT_EQ(result.out, expected);
  EXPECT_TRUE(result.err.empty());
}

TEST(DesignCommand, JsonHoldsTheIdealAndChosenSinglesInReportOrder) {
  const Result result = run(2, "1000", "5", true);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto design = nlohmann::json::parse(result.out);
  EXPECT_EQ(design["order"], 2);
  EXPECT_EQ(design["cutoff_hz"], 1000);
  EXPECT_EQ(design["tolerance_pct"], 5);
  EXPECT_EQ(design["resistor_table"], "5RESARY.DAT");
  const auto& parts = design["parts"];
  ASSERT_EQ(parts.size(), 5u);
  const char* labels[] = {"R1", "R2", "R3", "C1", "C2"};
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]["label"], labels[i]);
  EXPECT_EQ(parts[0]["ideal"], 875);
  EXPECT_EQ(parts[0]["chosen"], 910);
  EXPECT_EQ(parts[0]["text"], "910");
  EXPECT_EQ(parts[0]["unit"], "\xCE\xA9");
  EXPECT_EQ(parts[2]["text"], "1.8");
  EXPECT_EQ(parts[2]["unit"], "K\xCE\xA9");
  EXPECT_EQ(parts[2]["ideal"], 1750);
  // Each value reads back to the same single.
  const float ideal_c1 = 0.159f / (1.41421356f * 875.0f * 1000.0f);
  EXPECT_NEAR(parts[3]["ideal"].get<double>(), ideal_c1, 1e-12);
  const double chosen_c1 = parts[3]["chosen"].get<double>();
  EXPECT_EQ(static_cast<double>(static_cast<float>(chosen_c1)), chosen_c1);
  EXPECT_EQ(static_cast<float>(chosen_c1), 1.3e-7f);
  EXPECT_EQ(parts[3]["unit"], "uf");
}

TEST(DesignCommand, RefusesTheCutoffsTheParameterScreenRefuses) {
  const std::pair<const char*, const char*> refusals[] = {
      {"-5", "zeld: Cutoff frequency must be a positive value.\n"},
      {"", "zeld: Cutoff frequency must be greater then 0.\n"},
      {"M", "zeld: Cutoff frequency must be greater then 0.\n"},
      {"108000005", "zeld: Frequency beyond practical range.\n"},
  };
  for (const auto& [cutoff, message] : refusals) {
    const Result result = run(3, cutoff, "");
    EXPECT_EQ(result.status, 2) << cutoff;
    EXPECT_EQ(result.err, message);
    EXPECT_TRUE(result.out.empty());
  }
  EXPECT_EQ(run(4, "1000", "").status, 2);
}

TEST(DesignCommand, TheToleranceIsReadAsTypedAndAnythingElsePicksOnePercent) {
  const std::pair<const char*, const char*> tables[] = {{"10", "10RESARY.DAT"},
                                                        {"5", "5RESARY.DAT"},
                                                        {"", "1RESARY.DAT"},
                                                        {"7.5", "1RESARY.DAT"},
                                                        {"&HA", "10RESARY.DAT"}};
  for (const auto& [tolerance, table] : tables) {
    const Result result = run(1, "1 000", tolerance, true);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(nlohmann::json::parse(result.out)["resistor_table"], table) << tolerance;
  }
}

TEST(DesignCommand, AMissingDataDirectoryIsADataFault) {
  const Result result = run(1, "1000", "", false, std::nullopt, "/nonexistent/zeld-data");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zeld: Path not found: /nonexistent/zeld-data\n");
  EXPECT_TRUE(result.out.empty());
}

TEST(DesignCommand, WritesTheResultScreenAsItWaits) {
  const auto file = std::filesystem::temp_directory_path() / "zeld-design-command-test.png";
  const Result result = run(3, "1000", "1", false, file);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto picture = read_palette_png(file);
  std::filesystem::remove(file);
  // The closing prompt stands on row 30 and the banner on row 1, in yellow.
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  bool banner_yellow = false;
  bool prompt_yellow = false;
  for (int x = 0; x < 640; ++x) {
    for (int y = 0; y < 16; ++y) banner_yellow |= picture.index_at(x, y) == 14;
    for (int y = 464; y < 480; ++y) prompt_yellow |= picture.index_at(x, y) == 14;
  }
  EXPECT_TRUE(banner_yellow);
  EXPECT_TRUE(prompt_yellow);
}

}  // namespace
}  // namespace zeld
