// What a shell command writes to standard output, for tests that run the
// program or ngspice as a user would.
#pragma once

#include <cstdio>
#include <string>

namespace zeld::testing {

inline std::string output_of(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

}  // namespace zeld::testing
