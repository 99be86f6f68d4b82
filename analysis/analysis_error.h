// A circuit or a request the analysis cannot serve.
#pragma once

#include <stdexcept>

namespace zeld {

// what() is a one-line message for the user, e.g. "R2 is not a circuit value:
// -5 ohm (it must be finite and above zero)".
class AnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zeld
