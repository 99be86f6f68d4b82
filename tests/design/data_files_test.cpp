// The table files the build generates from the series in data/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "design/standard_value_table.h"
#include "design/table_fixture.h"
#include "design/value_selection.h"

namespace zeld {
namespace {

const std::filesystem::path kDataDirectory = ZELD_DATA_OUTPUT_DIR;

const std::vector<std::string> kE12 = {"10", "12", "15", "18", "22", "27",
                                       "33", "39", "47", "56", "68", "82"};
const std::vector<std::string> kE24 = {"10", "11", "12", "13", "15", "16", "18", "20",
                                       "22", "24", "27", "30", "33", "36", "39", "43",
                                       "47", "51", "56", "62", "68", "75", "82", "91"};
const std::vector<std::string> kE96 = {
    "100", "102", "105", "107", "110", "113", "115", "118", "121", "124", "127", "130",
    "133", "137", "140", "143", "147", "150", "154", "158", "162", "165", "169", "174",
    "178", "182", "187", "191", "196", "200", "205", "210", "215", "221", "226", "232",
    "237", "243", "249", "255", "261", "267", "274", "280", "287", "294", "301", "309",
    "316", "324", "332", "340", "348", "357", "365", "374", "383", "392", "402", "412",
    "422", "432", "442", "453", "464", "475", "487", "499", "511", "523", "536", "549",
    "562", "576", "590", "604", "619", "634", "649", "665", "681", "698", "715", "732",
    "750", "768", "787", "806", "825", "845", "866", "887", "909", "931", "953", "976"};

// Each value of the series from 10^first_exponent up to `last`, as the double
// nearest to its decimal ("4.7e-9", never 4.7 times 1e-9).
std::vector<double> series_values(const std::vector<std::string>& series, int first_exponent,
                                  double last) {
  std::vector<double> values;
  for (int exponent = first_exponent;; ++exponent) {
    for (const std::string& digits : series) {
      const std::string decimal =
          digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
      values.push_back(std::strtod(decimal.c_str(), nullptr));
      if (values.back() >= last) return values;
    }
  }
}

struct GeneratedTable {
  TableFile file;
  std::vector<double> values;
};

TEST(GeneratedTables, HoldTheStandardSeriesRecordForRecord) {
  const std::vector<GeneratedTable> tables = {
      {kOnePercentResistors, series_values(kE96, 1, 22.1e6)},
      {kFivePercentResistors, series_values(kE24, 0, 22e6)},
      {kTenPercentResistors, series_values(kE12, 0, 22e6)},
      {kCapacitors, series_values(kE24, -12, 10)},
  };
  for (const GeneratedTable& expected : tables) {
    const std::filesystem::path path = kDataDirectory / expected.file.name;
    SCOPED_TRACE(path.string());
    // Opening checks that the values are finite and strictly ascending.
    const StandardValueTable table(path, expected.file.record_length);
    ASSERT_EQ(table.record_count(), expected.values.size());
    EXPECT_EQ(testing::read_table_values(path, expected.file.record_length), expected.values);
  }
  EXPECT_EQ(series_values(kE96, 1, 22.1e6).size(), 610u);
  EXPECT_EQ(series_values(kE24, 0, 22e6).size(), 177u);
  EXPECT_EQ(series_values(kE12, 0, 22e6).size(), 89u);
  EXPECT_EQ(series_values(kE24, -12, 10).size(), 313u);
}

TEST(GeneratedTables, FirstAndLastValues) {
  struct Ends {
    TableFile file;
    double first;
    double last;
  };
  for (const Ends& ends :
       {Ends{kOnePercentResistors, 10, 22.1e6}, Ends{kFivePercentResistors, 1, 22e6},
        Ends{kTenPercentResistors, 1, 22e6}, Ends{kCapacitors, 1e-12, 10}}) {
    const StandardValueTable table(kDataDirectory / ends.file.name, ends.file.record_length);
    EXPECT_EQ(table.record_value(1), ends.first) << ends.file.name;
    EXPECT_EQ(table.record_value(table.record_count()), ends.last) << ends.file.name;
  }
}

TEST(GeneratedTables, CapacitorRecordsEndInFourZeroBytes) {
  const std::string bytes = testing::read_bytes(kDataDirectory / kCapacitors.name);
  ASSERT_EQ(bytes.size() % 12, 0u);
  for (std::size_t offset = 0; offset < bytes.size(); offset += 12) {
    EXPECT_EQ(bytes.substr(offset + 8, 4), std::string(4, '\0')) << "record " << offset / 12 + 1;
  }
}

}  // namespace
}  // namespace zeld
