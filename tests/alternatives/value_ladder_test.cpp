// Standard values in memory: the nearest value as the table search picks it,
// the capacitor series drawn from the capacitor table, the neighbourhoods.
#include "alternatives/value_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "alternatives/tables.h"

namespace zeld {
namespace {

// Ideal values between, on and beyond every table value: the table's own
// values, the midpoints (ties), values a single's step either way, and the
// values outside the table at both ends.
std::vector<float> probe_values(const ValueLadder& ladder) {
  std::vector<float> probes{ladder.at(0) / 2, ladder.values().back() * 2};
  for (std::size_t i = 0; i < ladder.size(); ++i) {
    const float value = ladder.at(i);
    probes.push_back(value);
    probes.push_back(std::nextafter(value, 0.0f));
    probes.push_back(std::nextafter(value, 1e30f));
    if (i + 1 < ladder.size()) {
      probes.push_back((value + ladder.at(i + 1)) / 2);
      probes.push_back(value * 0.7f + ladder.at(i + 1) * 0.3f);
    }
  }
  return probes;
}

TEST(ValueLadder, PicksTheValueTheTableSearchPicks) {
  for (const TableFile& file :
       {kOnePercentResistors, kFivePercentResistors, kTenPercentResistors, kCapacitors}) {
    const StandardValueTable table = testing::built_table(file);
    const ValueLadder ladder = ValueLadder::of_table(table);
    ASSERT_EQ(ladder.size(), table.record_count());
    for (const float ideal : probe_values(ladder)) {
      ASSERT_EQ(ladder.nearest(ideal), nearest_standard_value(table, ideal))
          << file.name << " at " << ideal;
    }
  }
}

// Each decade's mantissas, to two digits.
std::set<int> mantissas_of(const ValueLadder& ladder, double decade) {
  std::set<int> mantissas;
  for (const float value : ladder.values()) {
    const double mantissa = value / decade;
    if (mantissa >= 0.999 && mantissa < 9.99) {
      mantissas.insert(static_cast<int>(std::lround(mantissa * 10)));
    }
  }
  return mantissas;
}

TEST(ValueLadder, DrawsTheE6AndE12SeriesFromTheCapacitorTable) {
  const StandardValueTable table = testing::built_table(kCapacitors);
  const std::set<int> e6{10, 15, 22, 33, 47, 68};
  const std::set<int> e12{10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
  const auto series_e6 = ValueLadder::capacitor_series(table, CapacitorSeries::E6);
  const auto series_e12 = ValueLadder::capacitor_series(table, CapacitorSeries::E12);
  const auto series_e24 = ValueLadder::capacitor_series(table, CapacitorSeries::E24);
  for (const double decade : {1e-12, 1e-9, 1e-7, 1e-3, 1.0}) {
    EXPECT_EQ(mantissas_of(series_e6, decade), e6) << decade;
    EXPECT_EQ(mantissas_of(series_e12, decade), e12) << decade;
    EXPECT_EQ(mantissas_of(series_e24, decade).size(), 24u) << decade;
  }
  // Every value of a series is a value of the table.
  const ValueLadder whole = ValueLadder::of_table(table);
  for (const float value : series_e6.values()) EXPECT_EQ(whole.nearest(value), value);
  EXPECT_EQ(series_e24.values(), whole.values());
  EXPECT_EQ(ValueLadder::capacitor_series(table, CapacitorSeries::None).values(), whole.values());
}

TEST(ValueLadder, NeighbourhoodsStopAtTheEndsOfTheTable) {
  const ValueLadder ladder({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(ladder.neighbourhood(4.1f, 2), (std::vector<float>{2, 3, 4, 5, 6}));
  EXPECT_EQ(ladder.neighbourhood(0.2f, 2), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(ladder.neighbourhood(6.6f, 2), (std::vector<float>{5, 6, 7}));
  EXPECT_EQ(ladder.first_at_least(3), 3);
  EXPECT_EQ(ladder.first_at_least(3.01), 4);
  EXPECT_EQ(ladder.first_at_least(99), 7);
}

}  // namespace
}  // namespace zeld
