// The op-amp table: the shipped one reads, a damaged one is refused naming
// its file and line, and the options pick and override a part's figures.
#include "opamp/opamp_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "analysis/analysis_error.h"
#include "design/data_fault.h"
#include "opamp/given_opamp.h"

namespace zeld {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";

const std::string kHeader = "name\tgbw_hz\ta0\tslew_v_per_us\tsupply_min_v\tsupply_max_v\tsource\n";

std::string fault_of(const std::string& text) {
  try {
    parse_opamp_table(text, "my.tsv");
  } catch (const DataFault& fault) {
    return fault.what();
  }
  return "";
}

TEST(OpAmpTable, TheShippedTableHoldsTwentyOrSoPartsWithSources) {
  const auto table = read_opamp_table(kData / kOpAmpTableName);
  EXPECT_GE(table.size(), 18u);
  for (const OpAmpPart& part : table) {
    EXPECT_FALSE(part.source.empty()) << part.name;
    EXPECT_LT(part.slew_v_per_us, 1000) << part.name;  // V/us, not V/s
    EXPECT_GT(part.gbw_hz, 1e4) << part.name;          // hertz, not megahertz
  }
  const OpAmpPart* tl072 = find_opamp(table, "tl072");
  ASSERT_NE(tl072, nullptr);
  EXPECT_EQ(tl072->name, "TL072");
  EXPECT_EQ(tl072->gbw_hz, 3e6);
  EXPECT_EQ(tl072->slew_v_per_us, 13);
  EXPECT_EQ(find_opamp(table, "TL07"), nullptr);
}

TEST(OpAmpTable, ReadsCommentsBlankLinesAndCarriageReturns) {
  const auto table = parse_opamp_table(
      "# mine\n\n" + kHeader + "X1\t1e6\t1e5\t0.5\t5\t30\tbench\r\n\nX2\t2e6\t2e5\t1\t3\t3\tx\n",
      "my.tsv");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "X1");
  EXPECT_EQ(table[0].source, "bench");
  EXPECT_EQ(table[1].supply_max_v, 3);
}

TEST(OpAmpTable, TheFullTableGivesHeadroomNoiseAndChannelsAndTheShortOneKeepsReading) {
  const std::string full =
      "name\tgbw_hz\ta0\tslew_v_per_us\tsupply_min_v\tsupply_max_v\theadroom_v\tcm_headroom_v"
      "\tnoise_nv\tnoise_fa\tchannels\tsource\n";
  const auto table =
      parse_opamp_table(full + "RR\t1e6\t1e5\t0.5\t1.8\t6\t0.025\t-0.3\t28\t0.6\t2\tx\n", "my.tsv");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].headroom_v, 0.025);
  EXPECT_EQ(table[0].cm_headroom_v, -0.3);  // beyond the rails
  EXPECT_EQ(table[0].noise_nv, 28);
  EXPECT_EQ(table[0].noise_fa, 0.6);
  EXPECT_EQ(table[0].channels, 2);
  EXPECT_EQ(table[0].source, "x");
  // The seven columns tables were written in: the rest unknown, a bipolar
  // output's headroom.
  const auto short_table = parse_opamp_table(kHeader + "X1\t1e6\t1e5\t0.5\t5\t30\tb\n", "my.tsv");
  EXPECT_EQ(short_table[0].headroom_v, kUnknownHeadroomV);
  EXPECT_EQ(short_table[0].noise_nv, 0);
  EXPECT_EQ(short_table[0].channels, 1);
  for (const auto& [line, fault] : std::vector<std::pair<std::string, std::string>>{
           {"X\t1e6\t1e5\t0.5\t5\t30\t1\t1\t5\t5\t3.5\ts\n", "my.tsv:2: channels must be"},
           {"X\t1e6\t1e5\t0.5\t5\t30\t1\t1\t5\t5\t9\ts\n", "my.tsv:2: channels must be"},
           {"X\t1e6\t1e5\t0.5\t2\t3\t1.5\t1\t5\t5\t1\ts\n", "my.tsv:2: headroom_v leaves"},
           {"X\t1e6\t1e5\t0.5\t5\t30\ts\n", "my.tsv:2: a part needs 12 tab-separated"},
       }) {
    EXPECT_EQ(fault_of(full + line).rfind(fault, 0), 0u) << line << " got: " << fault_of(full + line);
  }
  // The shipped table: rail-to-rail parts swing near their rails, and the
  // figures the review found wrong are the datasheets' operating ones.
  const auto shipped = read_opamp_table(kData / kOpAmpTableName);
  EXPECT_LT(find_opamp(shipped, "MCP6002")->headroom_v, 0.1);
  EXPECT_EQ(find_opamp(shipped, "AD8628")->supply_max_v, 5);
  EXPECT_EQ(find_opamp(shipped, "LM833")->supply_min_v, 5);
  EXPECT_EQ(find_opamp(shipped, "LM741")->supply_max_v, 36);
  EXPECT_EQ(find_opamp(shipped, "LM324")->channels, 4);
}

TEST(OpAmpTable, ADamagedTableIsRefusedNamingFileAndLine) {
  const std::string part = "X1\t1e6\t1e5\t0.5\t5\t30\tbench\n";
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"name gbw\n" + part, "my.tsv:1: the header must be"},
      {"# c\n" + kHeader + "X1\t1e6\t1e5\n",
       "my.tsv:3: a part needs 7 tab-separated fields, "
       "this line has 3"},
      {kHeader + part + "X2\t1 MHz\t1e5\t0.5\t5\t30\ts\n",
       "my.tsv:3: gbw_hz must be a number from 0.001 to 1e+15, not \"1 MHz\""},
      {kHeader + "X2\t1e6\t-3\t0.5\t5\t30\ts\n", "my.tsv:2: a0 must be a number from 1 to 1e+15"},
      // The figures within the ranges the command line takes for them.
      {kHeader + "X2\t1e-300\t1e5\t0.5\t5\t30\ts\n", "my.tsv:2: gbw_hz must be a number from"},
      {kHeader + "X2\t1e6\t0.5\t0.5\t5\t30\ts\n", "my.tsv:2: a0 must be a number from 1"},
      // Names and sources a terminal, an SVG or JSON can show.
      {kHeader + "X\x1b[2J\t1e6\t1e5\t0.5\t5\t30\ts\n", "my.tsv:2: the name must be one word"},
      {kHeader + "caf\xe9\t1e6\t1e5\t0.5\t5\t30\ts\n",
       "my.tsv:2: the name must be one word of up to 40 printable ASCII characters, not "
       "\"(unprintable)\""},
      {kHeader + "X3\t1e6\t1e5\t0.5\t5\t30\tsheet \xff\n",
       "my.tsv:2: the source must be printable UTF-8 text"},
      {"\xEF\xBB\xBF" + kHeader + part, "my.tsv:1: the table starts with a byte-order mark"},
      {kHeader + "X2\t1e6\t1e5\tnan\t5\t30\ts\n", "my.tsv:2: slew_v_per_us must be a number"},
      {kHeader + "X2\t1e6\t1e5\t0.5\t30\t5\ts\n", "my.tsv:2: supply_max_v is below supply_min_v"},
      {kHeader + part + "x1\t1e6\t1e5\t0.5\t5\t30\ts\n", "my.tsv:3: x1 is listed twice"},
      {kHeader + "my part\t1e6\t1e5\t0.5\t5\t30\ts\n", "my.tsv:2: the name must be one word"},
      {kHeader, "my.tsv: no op-amps"},
      {"", "my.tsv: no op-amps"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fault_of(c.text).rfind(c.fault, 0), 0u) << c.text << "\n got: " << fault_of(c.text);
  }
}

TEST(GivenOpAmp, ANamedPartGivesItsFiguresAndOptionsOverrideThem) {
  OpAmpRequest request;
  EXPECT_TRUE(given_opamp(request, kData).model.is_ideal());
  EXPECT_FALSE(given_opamp(request, kData).given());
  request.name = "ne5532";
  GivenOpAmp opamp = given_opamp(request, kData);
  EXPECT_EQ(opamp.name, "NE5532");
  EXPECT_EQ(opamp.model.gbw_hz, 10e6);
  EXPECT_EQ(opamp.model.a0, 1e5);
  EXPECT_EQ(opamp.slew_v_per_us, 9);
  request.gbw_hz = 2e6;
  request.slew_v_per_us = 1.5;
  opamp = given_opamp(request, kData);
  EXPECT_EQ(opamp.model.gbw_hz, 2e6);
  EXPECT_EQ(opamp.model.a0, 1e5);
  EXPECT_EQ(opamp.slew_v_per_us, 1.5);
}

TEST(GivenOpAmp, OwnTablesAndRefusals) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "own-opamps.tsv";
  std::ofstream(path) << kHeader << "MINE\t123\t45\t6\t1\t2\tmeasured\n";
  OpAmpRequest request;
  request.name = "mine";
  request.table = path;
  EXPECT_EQ(given_opamp(request, kData).model.gbw_hz, 123);

  const auto refusal = [&](const OpAmpRequest& r) -> std::string {
    try {
      given_opamp(r, kData);
    } catch (const AnalysisError& e) {
      return e.what();
    }
    return "";
  };
  request.name = "TL072";  // not in the own table
  EXPECT_EQ(refusal(request), "no op-amp \"TL072\" in " + path.string() + " (MINE)");
  OpAmpRequest table_alone;
  table_alone.table = path;
  EXPECT_EQ(refusal(table_alone), "--opamp-table is the table of --opamp NAME, which is missing");
  OpAmpRequest no_swing;
  no_swing.swing_vpp = 0;
  OpAmpRequest negative_slew;
  negative_slew.slew_v_per_us = -1;
  OpAmpRequest no_gbw;
  no_gbw.gbw_hz = 0;
  for (const OpAmpRequest& bad : {no_swing, negative_slew, no_gbw}) {
    EXPECT_FALSE(refusal(bad).empty());
  }
  request.table = path.string() + ".missing";
  EXPECT_THROW(given_opamp(request, kData), DataFault);
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// The table read last is given again while its file is the same, and read
// anew once it changes, even to the same size.
TEST(OpAmpTable, AKeptTableIsReadAnewOnceItsFileChanges) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("zeld-kept-" + std::to_string(::getpid()));
  const auto write = [&](const std::string& gbw) {
    std::ofstream(path) << kHeader << "K1\t" << gbw << "\t1e5\t1\t5\t30\tx\n";
  };
  write("1e6");
  EXPECT_EQ(read_opamp_table(path).front().gbw_hz, 1e6);
  EXPECT_EQ(read_opamp_table(path).front().gbw_hz, 1e6);
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                             std::chrono::seconds(5));
  write("2e6");  // the same size, a new modification time
  EXPECT_EQ(read_opamp_table(path).front().gbw_hz, 2e6);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zeld
