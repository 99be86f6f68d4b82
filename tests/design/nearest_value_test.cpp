#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "design/standard_value_table.h"
#include "design/table_fixture.h"
#include "design/value_selection.h"

namespace zeld {
namespace {

using testing::ScratchDirectory;
using testing::write_table;

struct Pick {
  float ideal;
  float chosen;
};

void expect_picks(const StandardValueTable& table, const std::vector<Pick>& picks) {
  for (const Pick& pick : picks) {
    EXPECT_EQ(nearest_standard_value(table, pick.ideal), pick.chosen) << "ideal " << pick.ideal;
  }
}

const std::vector<double> kNeighbours = {1000, 1200, 1500, 1800, 2200, 2700};
const std::vector<Pick> kNeighbourPicks = {
    {1750, 1800},  // 50 against 250
    {1650, 1500},  // 150 against 150: the lower value wins a tie
    {1800, 1800},  // a record of equal value is the lower neighbour, distance 0
    {2000, 1800},  // 200 against 200
    {1501, 1500}, {2199, 2200},
};

TEST(NearestStandardValue, PicksTheNearerNeighbourAndTheLowerOneOnATie) {
  ScratchDirectory directory;
  write_table(directory / "R.DAT", kNeighbours, 8);
  expect_picks(StandardValueTable(directory / "R.DAT", 8), kNeighbourPicks);
}

TEST(NearestStandardValue, ReadsOnlyTheFirstEightBytesOfLongerRecords) {
  ScratchDirectory directory;
  for (const char junk : {'\0', '\x7f', '\xff'}) {
    write_table(directory / "C.DAT", kNeighbours, 12, junk);
    expect_picks(StandardValueTable(directory / "C.DAT", 12), kNeighbourPicks);
  }
}

TEST(NearestStandardValue, EndsOfTheTableChooseTheFirstOrTheLastRecord) {
  ScratchDirectory directory;
  write_table(directory / "R.DAT", {10, 20, 30}, 8);
  const float infinity = std::numeric_limits<float>::infinity();
  expect_picks(StandardValueTable(directory / "R.DAT", 8),
               {{5, 10}, {1e-30f, 10}, {10, 10}, {30, 30}, {31, 30}, {1e30f, 30}, {infinity, 30}});

  write_table(directory / "ONE.DAT", {47}, 8);
  expect_picks(StandardValueTable(directory / "ONE.DAT", 8), {{1, 47}, {47, 47}, {100, 47}});
}

TEST(NearestStandardValue, ChoosesTheSingleNearestToATableValue) {
  // 4.7e-9 lies just above its nearest single: it rounds down to the ideal
  // value itself, so the search goes on to the next record and finds it as the
  // lower neighbour.
  const double table_value = 4.7e-9;
  const float as_single = static_cast<float>(table_value);
  ASSERT_LT(static_cast<double>(as_single), table_value);

  ScratchDirectory directory;
  write_table(directory / "C.DAT", {3.9e-9, 4.3e-9, 4.7e-9, 5.1e-9, 5.6e-9}, 12);
  const StandardValueTable table(directory / "C.DAT", 12);
  expect_picks(table, {{as_single, as_single},
                       {4.6e-9f, as_single},
                       {4.8e-9f, as_single},
                       {std::nextafter(as_single, 0.0f), as_single},
                       {std::nextafter(as_single, 1.0f), as_single},
                       {4.4e-9f, static_cast<float>(4.3e-9)},
                       {5.0e-9f, static_cast<float>(5.1e-9)}});
}

TEST(SelectStandardValues, FillsOnlyThePartsOfTheOrderFromRecordOneEachTime) {
  ScratchDirectory directory;
  write_table(directory / "5RESARY.DAT", kNeighbours, 8);
  write_table(directory / "CAPTRARY.DAT", {1e-9, 2.2e-9, 4.7e-9}, 12);

  PassState state;
  state.sheet.ideal_r = {9, 1750, 1750, 2000, 1650, 1000};
  state.sheet.ideal_c = {9, 2e-9f, 1e-9f, 3e-9f};
  select_resistors(FilterOrder::Second, kFivePercentResistors, state, directory.path());
  select_capacitors(FilterOrder::Second, state, directory.path());

  EXPECT_EQ(state.sheet.chosen_r, (std::array<float, 6>{0, 1800, 1800, 1800, 0, 0}));
  EXPECT_EQ(state.sheet.chosen_c, (std::array<float, 4>{0, static_cast<float>(2.2e-9), 1e-9f, 0}));
  EXPECT_EQ(state.sheet.ideal_r, (std::array<float, 6>{9, 1750, 1750, 2000, 1650, 1000}));

  select_resistors(FilterOrder::Third, kFivePercentResistors, state, directory.path());
  EXPECT_EQ(state.sheet.chosen_r, (std::array<float, 6>{0, 1800, 1800, 1800, 1500, 1000}));
}

TEST(SelectStandardValues, DoesNothingWhileReturningToTheMenu) {
  PassState state;
  state.menu_return_requested = true;
  state.sheet.ideal_r = {0, 1750, 1750, 1750, 1750, 3500};
  state.sheet.ideal_c = {0, 1e-9f, 1e-9f, 1e-9f};
  // Opening any table here would fail: the directory does not exist.
  const std::filesystem::path nowhere = "/nonexistent/zeld/tables";
  EXPECT_NO_THROW(select_resistors(FilterOrder::Third, kOnePercentResistors, state, nowhere));
  EXPECT_NO_THROW(select_capacitors(FilterOrder::Third, state, nowhere));
  EXPECT_EQ(state.sheet.chosen_r, (std::array<float, 6>{}));
  EXPECT_EQ(state.sheet.chosen_c, (std::array<float, 4>{}));
}

}  // namespace
}  // namespace zeld
