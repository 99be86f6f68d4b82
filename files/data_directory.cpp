#include "files/data_directory.h"

#include <system_error>

namespace zeld {

std::filesystem::path default_data_directory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.is_absolute()) {
    return std::filesystem::path(ZELD_INSTALLED_DATA_DIR).lexically_normal();
  }
  return (executable.parent_path() / ".." / "share" / "zeld").lexically_normal();
}

}  // namespace zeld
