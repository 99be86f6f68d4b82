// Small table files for tests: a scratch directory and record files written
// byte by byte in little-endian order.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zeld::testing {

// A fresh directory under the system's temporary directory, removed with its
// contents at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::random_device entropy;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        std::string("zeld-") + (test ? test->name() : "test") + "-" + std::to_string(entropy());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One record per value: the double in little-endian order, then `filler`
// bytes up to `record_length`.
inline std::string table_bytes(const std::vector<double>& values, std::size_t record_length,
                               char filler = 0) {
  std::string bytes;
  for (const double value : values) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<char>(bits & 0xFF));
    bytes.append(record_length - 8, filler);
  }
  return bytes;
}

inline void write_table(const std::filesystem::path& path, const std::vector<double>& values,
                        std::size_t record_length, char filler = 0) {
  write_bytes(path, table_bytes(values, record_length, filler));
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The value of every record of a table file, decoded here from the raw bytes.
inline std::vector<double> read_table_values(const std::filesystem::path& path,
                                             std::size_t record_length) {
  const std::string bytes = read_bytes(path);
  std::vector<double> values;
  for (std::size_t offset = 0; offset + record_length <= bytes.size(); offset += record_length) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
      bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

}  // namespace zeld::testing
