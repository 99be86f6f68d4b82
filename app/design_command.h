// `zeld design`: one design without a screen, for scripts.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "alternatives/design_choice.h"

namespace zeld {

struct DesignRequest {
  int order = 1;
  std::string cutoff;
  std::string tolerance;
  bool json = false;
  std::optional<std::filesystem::path> png;
  std::filesystem::path data_directory;
  // The design beside the specified one; `resistance` is the --resistance
  // text, empty for the choice's level.
  DesignChoice choice;
  std::string resistance;
};

// Runs the design and writes the report (text or JSON) to `out`, refusals and
// faults to `err`. Returns the exit status: 0 for a design, 2 for refused
// input (a resistance outside 100 ohm ... 1 Mohm among it), 1 for a data
// fault.
int run_design_command(const DesignRequest& request, std::ostream& out, std::ostream& err);

}  // namespace zeld
