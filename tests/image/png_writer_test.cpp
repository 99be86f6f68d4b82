#include "image/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "graphics/palette.h"

namespace zeld {
namespace {

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("zeld_png_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(directory);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::filesystem::path directory;
};

TEST_F(PngWriterTest, WritesEveryPixelAsItsPaletteIndex) {
  GraphicsCanvas canvas;
  for (int colour = 0; colour < 16; ++colour) {
    canvas.set_foreground(colour);
    canvas.draw_line(colour * 40, 0, colour * 40 + 39, 479);
  }
  const auto file = directory / "colours.png";
  write_png(canvas, file);
  const PalettePicture picture = read_palette_png(file);
  ASSERT_EQ(picture.width, kCanvasWidth);
  ASSERT_EQ(picture.height, kCanvasHeight);
  EXPECT_EQ(picture.palette, std::vector<std::uint32_t>(kVgaPalette.begin(), kVgaPalette.end()));
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      ASSERT_EQ(picture.index_at(x, y), canvas.pixel(x, y)) << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(PngWriterTest, FailuresNameTheFile) {
  GraphicsCanvas canvas;
  const auto unwritable = directory / "no_such_directory" / "picture.png";
  try {
    write_png(canvas, unwritable);
    FAIL() << "no error for " << unwritable;
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(unwritable.string()), std::string::npos)
        << error.what();
  }
  const auto not_png = directory / "text.png";
  std::ofstream(not_png) << "not a picture";
  EXPECT_THROW(read_palette_png(not_png), std::runtime_error);
}

}  // namespace
}  // namespace zeld
