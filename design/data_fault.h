// A data directory or table file that cannot serve the design.
#pragma once

#include <stdexcept>
#include <string>

namespace zeld {

// what() is the one-line report for stderr, naming the file and the fault,
// e.g. "Path not found: /opt/zeld/share/zeld".
class DataFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zeld
