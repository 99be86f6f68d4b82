// The screen rendered as the window shows it: cells of 8x16 glyphs in the VGA
// palette, the graphics raster, the underline cursor and the whole-factor
// placement in a window.
#include "image/screen_image.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kCyan = 0x00AAAA;
constexpr std::uint32_t kGrey = 0xAAAAAA;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Every pixel of the rectangle has this colour.
::testing::AssertionResult filled(const RgbImage& image, int x1, int y1, int x2, int y2,
                                  std::uint32_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (image.at(x, y) != colour) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << image.at(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class ScreenImageTest : public ::testing::Test {
 protected:
  zeld::testing::ScriptedFrontend frontend_;
  Console console_{frontend_};
};

TEST_F(ScreenImageTest, TextCellsAreEightBySixteenGlyphsInTheirColours) {
  console_.set_colors(1, 3);
  console_.clear_screen();
  // 14 on 9 shows yellow on blue: the bright background shows as index - 8.
  console_.set_colors(14, 9);
  console_.move_cursor(3, 5);
  console_.print_text(repeat_glyph(1, 219) + " A");  // full block, blank, letter
  const RgbImage image = screen_image(console_);

  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  EXPECT_TRUE(filled(image, 32, 32, 39, 47, kYellow));  // row 3, column 5
  EXPECT_TRUE(filled(image, 40, 32, 47, 47, kBlue));    // the blank beside it
  // The cyan cells around the full block are untouched by it.
  EXPECT_TRUE(filled(image, 31, 32, 31, 47, kCyan));
  EXPECT_TRUE(filled(image, 32, 31, 39, 31, kCyan));
  EXPECT_TRUE(filled(image, 32, 48, 39, 48, kCyan));
  EXPECT_TRUE(filled(image, 0, 384, 639, 399, kCyan));  // row 25
  // A letter has pixels of both colours and none of any other.
  int ink = 0;
  int paper = 0;
  for (int y = 32; y < 48; ++y) {
    for (int x = 48; x < 56; ++x) {
      ink += image.at(x, y) == kYellow ? 1 : 0;
      paper += image.at(x, y) == kBlue ? 1 : 0;
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(paper, 40);
  EXPECT_EQ(ink + paper, 128);
}

TEST_F(ScreenImageTest, GraphicsScreenIsItsRasterInThePalette) {
  console_.enter_graphics_mode();
  console_.canvas().plot(0, 0);
  console_.set_foreground(4);
  console_.canvas().plot(639, 479);
  console_.canvas().draw_box(100, 200, 103, 202);
  const RgbImage image = screen_image(console_);

  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.at(0, 0), kWhite);
  EXPECT_EQ(image.at(639, 479), kRed);
  EXPECT_TRUE(filled(image, 100, 200, 103, 200, kRed));
  EXPECT_TRUE(filled(image, 100, 202, 103, 202, kRed));
  EXPECT_EQ(image.at(101, 201), kBlack);
  EXPECT_EQ(image.at(1, 0), kBlack);
}

TEST_F(ScreenImageTest, CursorUnderlinesTheBottomTwoRowsOfItsCell) {
  console_.set_colors(0, 7);
  console_.clear_screen();
  console_.set_colors(15, 1);
  console_.move_cursor(17, 46);
  console_.print_text(" ");
  console_.move_cursor(17, 46);
  RgbImage image = screen_image(console_);
  draw_cursor(image, console_);
  EXPECT_TRUE(filled(image, 360, 270, 367, 271, kWhite));
  EXPECT_TRUE(filled(image, 360, 256, 367, 269, kBlue));
  EXPECT_TRUE(filled(image, 352, 270, 359, 271, kGrey));

  // On a cell of other colours it takes that cell's foreground (black), not
  // the current one, as the VGA draws it.
  console_.move_cursor(17, 47);
  image = screen_image(console_);
  draw_cursor(image, console_);
  EXPECT_TRUE(filled(image, 368, 270, 375, 271, kBlack));
  EXPECT_TRUE(filled(image, 368, 256, 375, 269, kGrey));
}

TEST_F(ScreenImageTest, CursorPastTheLastColumnShowsInColumnEighty) {
  console_.set_colors(14, 1);
  console_.clear_screen();
  console_.move_cursor(25, 1);
  console_.print_text(std::string(80, ' '));
  ASSERT_EQ(console_.cursor_column(), 81);
  RgbImage image = screen_image(console_);
  draw_cursor(image, console_);
  EXPECT_TRUE(filled(image, 632, 398, 639, 399, kYellow));
  EXPECT_TRUE(filled(image, 624, 398, 631, 399, kBlue));
}

TEST_F(ScreenImageTest, CursorOnTheGraphicsScreenTakesTheCurrentForeground) {
  console_.enter_graphics_mode();
  console_.set_foreground(14);
  console_.move_cursor(30, 61);
  RgbImage image = screen_image(console_);
  draw_cursor(image, console_);
  EXPECT_TRUE(filled(image, 480, 478, 487, 479, kYellow));
  EXPECT_TRUE(filled(image, 480, 464, 487, 477, kBlack));
}

TEST(PlaceScreen, LargestWholeFactorThatFitsCentred) {
  struct Case {
    int width, height, area_width, area_height;
    Placement expected;
  };
  const Case cases[] = {
      {640, 480, 1280, 960, {2, 0, 0}},
      {640, 400, 1280, 960, {2, 0, 80}},     // the text screen in a twice-sized frame
      {640, 480, 1920, 1080, {2, 320, 60}},  // a full-HD desktop
      {640, 400, 1920, 1200, {3, 0, 0}},
      {640, 480, 1279, 960, {1, 319, 240}},  // one pixel short of twice
      {640, 480, 641, 481, {1, 0, 0}},       // odd leftovers go right and down
      {640, 480, 600, 400, {1, -20, -40}},   // too small: shown once, overhanging
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_screen(c.width, c.height, c.area_width, c.area_height), c.expected)
        << c.width << "x" << c.height << " in " << c.area_width << "x" << c.area_height;
  }
}

TEST(ComposeWindow, EnlargesEachPixelToASquareOnBlack) {
  RgbImage screen(2, 1);
  screen.at(0, 0) = kRed;
  screen.at(1, 0) = kWhite;
  const RgbImage window = compose_window(screen, 7, 4);  // factor 3, at (0, 0)
  const char* const expected[] = {"RRRWWW.", "RRRWWW.", "RRRWWW.", "......."};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 7; ++x) {
      const char c = expected[y][x];
      EXPECT_EQ(window.at(x, y), c == 'R' ? kRed : c == 'W' ? kWhite : kBlack) << x << ", " << y;
    }
  }
}

TEST(ComposeWindow, TooSmallAWindowShowsTheMiddleOfTheScreen) {
  RgbImage screen(4, 1);
  for (int x = 0; x < 4; ++x) screen.at(x, 0) = static_cast<std::uint32_t>(x + 1);
  const RgbImage window = compose_window(screen, 2, 1);
  EXPECT_EQ(window.pixels, (std::vector<std::uint32_t>{2, 3}));
}

}  // namespace
}  // namespace zeld
