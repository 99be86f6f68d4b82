// `zeld design`: one design without a screen, for scripts.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace zeld {

struct DesignRequest {
  int order = 1;
  std::string cutoff;
  std::string tolerance;
  bool json = false;
  std::optional<std::filesystem::path> png;
  std::filesystem::path data_directory;
};

// Runs the design and writes the report (text or JSON) to `out`, refusals and
// faults to `err`. Returns the exit status: 0 for a design, 2 for refused
// input, 1 for a data fault.
int run_design_command(const DesignRequest& request, std::ostream& out, std::ostream& err);

// A single as a JSON number: a whole value as an integer, any other as the
// shortest decimal that reads back to the same single ("1.8e-06", "0.1");
// null for an infinity or a NaN.
std::string json_number(float value);

}  // namespace zeld
