#include "files/data_directory.h"

#include <gtest/gtest.h>

namespace zeld {
namespace {

// Test programs are built into bin/ of the build tree, like the program itself,
// so they find the build tree's share/zeld.
TEST(DataDirectory, LiesBesideTheExecutablesDirectory) {
  const std::filesystem::path directory = default_data_directory();
  EXPECT_EQ(directory, std::filesystem::path(ZELD_DATA_OUTPUT_DIR).lexically_normal());
  EXPECT_EQ(directory, directory.lexically_normal());
}

}  // namespace
}  // namespace zeld
