#include "files/record_file.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

namespace zeld {
namespace {

constexpr std::size_t kDoubleBytes = 8;

void require_existing_file(const std::filesystem::path& path) {
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) {
    throw RecordFileError("Path not found: " + directory.string());
  }
  if (!std::filesystem::exists(path, error)) {
    throw RecordFileError("File not found: " + path.string());
  }
  if (std::filesystem::is_directory(path, error)) {
    throw RecordFileError("Not a file: " + path.string());
  }
}

std::vector<unsigned char> read_all_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw RecordFileError("File cannot be opened: " + path.string());
  const std::streamoff size = file.tellg();
  if (size < 0 || !file.seekg(0)) throw RecordFileError("File cannot be read: " + path.string());
  // The whole table in one read: a search visits its records many times over.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw RecordFileError("File cannot be read: " + path.string());
  }
  return bytes;
}

}  // namespace

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length)
    : path_(path), record_length_(record_length) {
  if (record_length_ < kDoubleBytes) {
    throw std::invalid_argument("a record must be long enough to hold a double");
  }
  require_existing_file(path_);
  bytes_ = read_all_bytes(path_);
  if (bytes_.size() % record_length_ != 0) {
    throw RecordFileError("File size of " + std::to_string(bytes_.size()) +
                          " bytes is not a whole number of " + std::to_string(record_length_) +
                          "-byte records: " + path_.string());
  }
}

double RecordFile::read_double(std::size_t number) const {
  if (number < 1 || number > record_count()) {
    throw RecordFileError("Record " + std::to_string(number) +
                          " does not exist: " + path_.string());
  }
  const unsigned char* record = bytes_.data() + (number - 1) * record_length_;
  std::uint64_t bits = 0;
  for (std::size_t i = kDoubleBytes; i-- > 0;) bits = (bits << 8) | record[i];
  return std::bit_cast<double>(bits);
}

}  // namespace zeld
