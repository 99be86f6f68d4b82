// The standard-value tables the build generates, for the tests of the
// designs beside the classic one.
#pragma once

#include <filesystem>

#include "design/standard_value_table.h"
#include "design/value_selection.h"

namespace zeld::testing {

inline std::filesystem::path built_tables() {
  return std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
}

inline StandardValueTable built_table(const TableFile& file) {
  return StandardValueTable(built_tables() / file.name, file.record_length);
}

}  // namespace zeld::testing
