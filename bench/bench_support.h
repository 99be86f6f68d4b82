// What the benches that time whole programs share: where the programs are and
// the time since a start.
#pragma once

#include <chrono>
#include <filesystem>

namespace zeld::bench {

using Clock = std::chrono::steady_clock;

// The directory of the running bench, where the build puts zeld beside it.
inline std::filesystem::path bin_directory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace zeld::bench
