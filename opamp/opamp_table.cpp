#include "opamp/opamp_table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#include <sys/stat.h>

#include <mutex>
#include <optional>

#include "design/data_fault.h"

namespace zeld {
namespace {

// The table's header; a table of the first seven columns alone, as tables
// were written before the others, still reads (its parts' other figures
// unknown).
constexpr std::string_view kHeader =
    "name\tgbw_hz\ta0\tslew_v_per_us\tsupply_min_v\tsupply_max_v\theadroom_v\tcm_headroom_v"
    "\tnoise_nv\tnoise_fa\tchannels\tsource";
constexpr std::string_view kShortHeader =
    "name\tgbw_hz\ta0\tslew_v_per_us\tsupply_min_v\tsupply_max_v\tsource";
constexpr std::uintmax_t kLargestTable = 1024 * 1024;

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

class LineFault {
 public:
  LineFault(const std::string& file, int line) : file_(file), line_(line) {}
  [[noreturn]] void operator()(const std::string& what) const {
    throw DataFault(file_ + ":" + std::to_string(line_) + ": " + what);
  }

 private:
  const std::string& file_;
  int line_;
};

// A figure of a column, within the range the command line takes for it.
struct Column {
  const char* name;
  double lowest;
  double highest;
};
constexpr Column kGbw{"gbw_hz", 1e-3, 1e15};  // as --gbw
constexpr Column kA0{"a0", 1, 1e15};           // as --a0
constexpr Column kSlew{"slew_v_per_us", 1e-9, 1e9};
constexpr Column kSupplyMin{"supply_min_v", 1e-3, 1e4};
constexpr Column kSupplyMax{"supply_max_v", 1e-3, 1e4};
constexpr Column kHeadroom{"headroom_v", 0, 100};
constexpr Column kCmHeadroom{"cm_headroom_v", -10, 100};  // below 0: beyond the rails
constexpr Column kNoiseNv{"noise_nv", 0, 1e6};            // 0: not known
constexpr Column kNoiseFa{"noise_fa", 0, 1e9};
constexpr Column kChannels{"channels", 1, 8};

// The text as it may be shown: printable, and no bytes that are not UTF-8
// (a table's text reaches terminals, SVG and JSON).
bool printable_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    const std::size_t length = byte < 0x80                  ? 1
                               : byte >= 0xC2 && byte < 0xE0 ? 2
                               : byte >= 0xE0 && byte < 0xF0 ? 3
                               : byte >= 0xF0 && byte < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A name as the table keys it: case does not count.
std::string key_of(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

double figure(std::string_view text, const Column& column, const LineFault& fault) {
  const std::string copy(text);
  errno = 0;
  char* end = nullptr;
  const double value = copy.empty() ? 0 : std::strtod(copy.c_str(), &end);
  if (copy.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
      !(value >= column.lowest && value <= column.highest)) {
    char range[80];
    std::snprintf(range, sizeof range, "a number from %g to %g", column.lowest, column.highest);
    fault(std::string(column.name) + " must be " + range + ", not \"" +
          (printable_utf8(copy) ? copy : std::string("(unprintable)")) + "\"");
  }
  return value;
}

}  // namespace

std::vector<OpAmpPart> parse_opamp_table(std::string_view text, const std::string& file) {
  std::vector<OpAmpPart> parts;
  std::unordered_set<std::string> names;
  if (text.starts_with("\xEF\xBB\xBF")) {
    throw DataFault(file + ":1: the table starts with a byte-order mark; save it as UTF-8 "
                           "without one");
  }
  bool header_seen = false;
  std::size_t columns = 12;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    const LineFault fault(file, number);
    if (!header_seen) {
      if (line != kHeader && line != kShortHeader) {
        fault("the header must be the tab-separated column names " +
              std::string("name, gbw_hz, a0, slew_v_per_us, supply_min_v, supply_max_v, "
                          "headroom_v, cm_headroom_v, noise_nv, noise_fa, channels, source (or "
                          "the first six and source)"));
      }
      columns = line == kHeader ? 12 : 7;
      header_seen = true;
      continue;
    }
    const auto fields = fields_of(line);
    if (fields.size() != columns) {
      fault("a part needs " + std::to_string(columns) + " tab-separated fields, this line has " +
            std::to_string(fields.size()));
    }
    OpAmpPart part;
    part.name = std::string(fields[0]);
    const bool one_word =
        !part.name.empty() && part.name.size() <= 40 &&
        std::all_of(part.name.begin(), part.name.end(),
                    [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x7F; });
    if (!one_word) {
      fault("the name must be one word of up to 40 printable ASCII characters, not \"" +
            (printable_utf8(part.name) ? part.name : std::string("(unprintable)")) + "\"");
    }
    part.gbw_hz = figure(fields[1], kGbw, fault);
    part.a0 = figure(fields[2], kA0, fault);
    part.slew_v_per_us = figure(fields[3], kSlew, fault);
    part.supply_min_v = figure(fields[4], kSupplyMin, fault);
    part.supply_max_v = figure(fields[5], kSupplyMax, fault);
    if (part.supply_max_v < part.supply_min_v) fault("supply_max_v is below supply_min_v");
    if (columns == 12) {
      part.headroom_v = figure(fields[6], kHeadroom, fault);
      part.cm_headroom_v = figure(fields[7], kCmHeadroom, fault);
      part.noise_nv = figure(fields[8], kNoiseNv, fault);
      part.noise_fa = figure(fields[9], kNoiseFa, fault);
      const double channels = figure(fields[10], kChannels, fault);
      if (channels != std::floor(channels)) fault("channels must be a whole number");
      part.channels = static_cast<int>(channels);
      if (2 * part.headroom_v >= part.supply_max_v) {
        fault("headroom_v leaves no swing on the greatest supply");
      }
    }
    part.source = std::string(fields[columns - 1]);
    if (!printable_utf8(part.source)) fault("the source must be printable UTF-8 text");
    if (!names.insert(key_of(part.name)).second) fault(part.name + " is listed twice");
    parts.push_back(std::move(part));
  }
  if (parts.empty()) throw DataFault(file + ": no op-amps");
  return parts;
}

std::vector<OpAmpPart> read_opamp_table(const std::filesystem::path& path) {
  // The table read last, kept while its file stays the same: a batch asks
  // for it with every request.
  struct Kept {
    std::filesystem::path path;
    struct stat status {};
    std::vector<OpAmpPart> parts;
  };
  static std::mutex kept_mutex;
  static std::optional<Kept> kept;
  struct stat status {};
  const bool known = ::stat(path.c_str(), &status) == 0;
  {
    const std::lock_guard lock(kept_mutex);
    if (known && kept && kept->path == path && kept->status.st_dev == status.st_dev &&
        kept->status.st_ino == status.st_ino && kept->status.st_size == status.st_size &&
        kept->status.st_mtim.tv_sec == status.st_mtim.tv_sec &&
        kept->status.st_mtim.tv_nsec == status.st_mtim.tv_nsec) {
      return kept->parts;
    }
  }
  std::vector<OpAmpPart> parts = read_opamp_table_file(path);
  if (known) {
    const std::lock_guard lock(kept_mutex);
    kept = Kept{path, status, parts};
  }
  return parts;
}

std::vector<OpAmpPart> read_opamp_table_file(const std::filesystem::path& path) {
  const std::string file = path.string();
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw DataFault("File not found: " + file);
  if (!std::filesystem::is_regular_file(status)) throw DataFault("Not a regular file: " + file);
  if (std::filesystem::file_size(path, error) > kLargestTable) {
    throw DataFault(file + ": larger than an op-amp table can be (1 MiB)");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) throw DataFault("Cannot read " + file);
  return parse_opamp_table(text.str(), file);
}

const OpAmpPart* find_opamp(const std::vector<OpAmpPart>& table, std::string_view name) {
  for (const OpAmpPart& part : table) {
    if (same_name(part.name, name)) return &part;
  }
  return nullptr;
}

}  // namespace zeld
