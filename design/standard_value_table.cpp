#include "design/standard_value_table.h"

#include <cmath>
#include <string>

#include "arithmetic/extended.h"
#include "design/data_fault.h"

namespace zeld {
namespace {

RecordFile open_record_file(const std::filesystem::path& path, std::size_t record_length) {
  try {
    return RecordFile(path, record_length);
  } catch (const RecordFileError& error) {
    throw DataFault(error.what());
  }
}

[[noreturn]] void report_fault(const std::string& fault, const std::filesystem::path& path) {
  throw DataFault(fault + ": " + path.string());
}

float to_single(double value) {
  return static_cast<float>(value);
}

// Every value is a part's value as the design holds it: a positive finite
// single, each above the one before it once rounded to single precision.
void check_values(const StandardValueTable& table) {
  if (table.record_count() == 0) report_fault("File is empty", table.path());
  for (std::size_t n = 1; n <= table.record_count(); ++n) {
    const double value = table.record_value(n);
    // Named only for a fault: a table is checked each time it is read.
    const auto fault = [&](const std::string& what) {
      report_fault("Value in record " + std::to_string(n) + what, table.path());
    };
    if (!std::isfinite(value)) fault(" is not finite");
    if (!(value > 0)) fault(" is not above zero");
    const float single = to_single(value);
    if (!std::isfinite(single) || !(single > 0)) fault(" is outside the single-precision range");
    if (n > 1 && !(single > to_single(table.record_value(n - 1)))) {
      fault(" is not above record " + std::to_string(n - 1));
    }
  }
}

}  // namespace

StandardValueTable::StandardValueTable(const std::filesystem::path& path, std::size_t record_length)
    : file_(open_record_file(path, record_length)) {
  // A table kept for a batch is checked once, not for every design.
  const std::string check = "values of " + std::to_string(record_length) + "-byte records";
  if (file_.checked(check)) return;
  check_values(*this);
  file_.mark_checked(check);
}

float nearest_standard_value(const StandardValueTable& table, float ideal) {
  const std::size_t last_record = table.record_count();
  std::size_t n = 1;
  std::size_t m = 0;
  float u = 0;
  do {
    // No record lies above the ideal value: the last one is the nearest.
    if (n > last_record) return to_single(table.record_value(last_record));
    const double v = table.record_value(n);
    // A comparison rounds nothing: in double, which holds both, it is the
    // extended format's.
    if (!(static_cast<double>(ideal) >= v)) u = to_single(v);
    m = n;
    n = n + 1;
  } while (!(u > ideal));

  // The first record already lies above the ideal value: it is the nearest.
  if (m == 1) return u;

  const auto du = static_cast<float>(Extended(u) - Extended(ideal));
  n = m - 1;
  const float l = to_single(table.record_value(n));
  const auto dl = static_cast<float>(Extended(ideal) - Extended(l));
  if (ideal == l) return ideal;
  if (du < dl) return u;
  return l;
}

}  // namespace zeld
