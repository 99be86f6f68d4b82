// Where the program finds its standard value tables.
#pragma once

#include <filesystem>

namespace zeld {

// <directory of the running executable>/../share/zeld, lexically normalised:
// build/bin/zeld finds build/share/zeld, <prefix>/bin/zeld finds
// <prefix>/share/zeld. When the executable cannot be located, the data
// directory of the configured installation prefix.
std::filesystem::path default_data_directory();

}  // namespace zeld
