// Build tool: turns a text list of standard values into a table file of
// fixed-length records.
//
//   make_tables INPUT OUTPUT RECORD_LENGTH
//
// INPUT holds one decimal value a line; '#' starts a comment, blank lines are
// skipped. Each value becomes the double nearest to its decimal. OUTPUT gets
// one record per value: the double in little-endian byte order, then zero
// bytes up to RECORD_LENGTH. The values must be finite and strictly ascending.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string_view without_comment(std::string_view line) {
  return line.substr(0, line.find('#'));
}

double parse_value(std::string_view text, const std::string& where) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    throw std::runtime_error(where + ": not a decimal value: " + std::string(text));
  }
  if (!std::isfinite(value)) throw std::runtime_error(where + ": value is not finite");
  return value;
}

std::vector<double> read_values(const std::string& input) {
  std::ifstream file(input);
  if (!file) throw std::runtime_error(input + ": cannot be opened");
  std::vector<double> values;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string_view text = trimmed(without_comment(line));
    if (text.empty()) continue;
    const std::string where = input + ":" + std::to_string(number);
    const double value = parse_value(text, where);
    if (!values.empty() && !(value > values.back())) {
      throw std::runtime_error(where + ": value is not above the one before it");
    }
    values.push_back(value);
  }
  if (values.empty()) throw std::runtime_error(input + ": holds no value");
  return values;
}

void write_records(const std::string& output, const std::vector<double>& values,
                   std::size_t record_length) {
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error(output + ": cannot be created");
  std::vector<char> record(record_length, 0);
  for (const double value : values) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < 8; ++i, bits >>= 8) record[i] = static_cast<char>(bits & 0xFF);
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  file.close();
  if (!file) throw std::runtime_error(output + ": cannot be written");
}

std::size_t parse_record_length(std::string_view text) {
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc{} || end != text.data() + text.size() || length < 8) {
    throw std::runtime_error("record length must be a whole number of at least 8 bytes");
  }
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_tables INPUT OUTPUT RECORD_LENGTH\n";
    return 2;
  }
  try {
    const std::size_t record_length = parse_record_length(argv[3]);
    write_records(argv[2], read_values(argv[1]), record_length);
  } catch (const std::exception& error) {
    std::cerr << "make_tables: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
