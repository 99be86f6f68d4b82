#include "files/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "design/table_fixture.h"

namespace zeld {
namespace {

using testing::ScratchDirectory;
using testing::write_bytes;

// 1.0, -2.5 and 1e-9 as little-endian doubles, spelt out byte by byte.
const std::string kOne("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8);
const std::string kMinusTwoAndAHalf("\x00\x00\x00\x00\x00\x00\x04\xc0", 8);
const std::string kOneNano("\x95\xd6\x26\xe8\x0b\x2e\x11\x3e", 8);

TEST(RecordFile, ReadsRecordsByNumberAsLittleEndianDoubles) {
  ScratchDirectory directory;
  const std::string padding("\xde\xad\xbe\xef", 4);
  write_bytes(directory / "T.DAT",
              kOne + padding + kMinusTwoAndAHalf + padding + kOneNano + padding);

  const RecordFile file(directory / "T.DAT", 12);
  ASSERT_EQ(file.record_count(), 3u);
  EXPECT_EQ(file.read_double(1), 1.0);
  EXPECT_EQ(file.read_double(2), -2.5);
  EXPECT_EQ(file.read_double(3), 1e-9);
  EXPECT_THROW(file.read_double(0), RecordFileError);
  EXPECT_THROW(file.read_double(4), RecordFileError);

  write_bytes(directory / "E.DAT", kOneNano + kOne);
  const RecordFile eight(directory / "E.DAT", 8);
  ASSERT_EQ(eight.record_count(), 2u);
  EXPECT_EQ(eight.read_double(1), 1e-9);
  EXPECT_EQ(eight.read_double(2), 1.0);
}

TEST(RecordFile, ReportsWhatKeepsItFromReadingAndCreatesNothing) {
  ScratchDirectory directory;
  const auto fault_of = [](const std::filesystem::path& path, std::size_t record_length) {
    try {
      RecordFile file(path, record_length);
    } catch (const RecordFileError& error) {
      return std::string(error.what());
    }
    return std::string("no fault");
  };
  const std::filesystem::path missing_directory = directory / "absent";
  EXPECT_EQ(fault_of(missing_directory / "T.DAT", 8),
            "Path not found: " + missing_directory.string());
  EXPECT_EQ(fault_of(directory / "T.DAT", 8), "File not found: " + (directory / "T.DAT").string());
  EXPECT_FALSE(std::filesystem::exists(directory / "T.DAT"));

  write_bytes(directory / "T.DAT", kOne + "abc");
  EXPECT_EQ(fault_of(directory / "T.DAT", 8),
            "File size of 11 bytes is not a whole number of 8-byte records: " +
                (directory / "T.DAT").string());
}

}  // namespace
}  // namespace zeld
