// The summary written when the user quits: each design's tolerance class and
// what its chosen parts reach, and a word where they miss the request by more
// than their class.
#include "app/session_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "analysis/classic_cascade.h"
#include "app/design_command.h"
#include "app/result_panel.h"

namespace zeld {
namespace {

KeptDesign kept(int order, const char* cutoff, const char* tolerance) {
  DesignRequest request;
  request.order = order;
  request.cutoff = cutoff;
  request.tolerance = tolerance;
  request.data_directory = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
  KeptDesign design;
  std::ostringstream refusals;
  EXPECT_EQ(read_design_request(request, design.order, design.state, refusals), 0);
  design.state.sheet = designed_sheet(design.order, design.state, request.data_directory);
  return design;
}

TEST(SessionSummary, EachDesignNamesItsToleranceAndAMissBeyondIt) {
  struct Case {
    KeptDesign design;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {kept(1, "1000", "5"),
       {"  Resistor tolerance 5 %", "  Achieved -3 dB frequency 971.642 Hz (-2.84 %)"}},
      // Any tolerance but 5 and 10 takes the 1 % table, and its class (the
      // figures are those of `zeld analyze`).
      {kept(2, "1000", "7"),
       {"  Resistor tolerance 1 %", "  Achieved -3 dB frequency 999.285 Hz (-0.07 %)"}},
      {kept(3, "1000", "10"),
       {"  Resistor tolerance 10 %", "  Achieved -3 dB frequency 550.353 Hz (-44.96 %)",
        "  The chosen parts miss the requested cutoff by 44.96 %, more than the 10 % resistor "
        "tolerance."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(achieved_cutoff_lines(c.design), c.lines);
  }
}

TEST(SessionSummary, DesignsFollowEachOtherAfterABlankLine) {
  std::ostringstream out;
  write_session_summary({kept(1, "1000", "5"), kept(3, "1000", "5")}, out);
  const std::string text = out.str();
  const std::size_t gap = text.find("\n\n");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_EQ(text.find("\n\n", gap + 1), std::string::npos);
  EXPECT_NE(text.find("(-2.84 %)\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("more than the 5 % resistor tolerance.\n", gap), std::string::npos) << text;
  EXPECT_EQ(text.find("miss"), text.find("miss", gap)) << text;
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// The panel beside the result screen names the table the tolerance answer
// chose: an answer of 7 takes the 1 % table.
TEST(ResultPanel, NamesTheResistorTableTheToleranceAnswerChose) {
  for (const auto& [answer, shown] :
       {std::pair{"7", "1 % 1RESARY.DAT"}, std::pair{"5", "5 % 5RESARY.DAT"},
        std::pair{"10", "10 % 10RESARY.DAT"}}) {
    const KeptDesign design = kept(2, "1000", answer);
    const ResultPanel panel =
        result_panel_of(classic_cascade(design.order, design.state.sheet),
                        design.state.sheet.tolerance_pct);
    ASSERT_GE(panel.figures.size(), 2u);
    EXPECT_EQ(panel.figures[1].label, "Resistor table");
    EXPECT_EQ(panel.figures[1].value, shown) << answer;
  }
}

}  // namespace
}  // namespace zeld
