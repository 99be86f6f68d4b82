#include "report/schematic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/glyphs.h"
#include "graphics/palette.h"
#include "image/png_writer.h"
#include "report/schematic_steps.h"
#include "scripted_frontend.h"

namespace zeld {
namespace {

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kWhite = 15;

// Each picture drawn once and kept for the tests that only look at it.
const GraphicsCanvas& picture(FilterOrder order) {
  struct Drawn {
    testing::ScriptedFrontend frontend;
    Console console{frontend};
  };
  static std::map<FilterOrder, std::unique_ptr<Drawn>> drawn;
  auto& slot = drawn[order];
  if (!slot) {
    slot = std::make_unique<Drawn>();
    draw_schematic(order, slot->console, PassState{});
  }
  return slot->console.canvas();
}

class SchematicTest : public ::testing::Test {
 protected:
  const GraphicsCanvas& draw(FilterOrder order) {
    draw_schematic(order, console, PassState{});
    return console.canvas();
  }

  testing::ScriptedFrontend frontend;
  Console console{frontend};
};

TEST_F(SchematicTest, MenuReturnRequestLeavesTheTextScreenAndDrawsNothing) {
  PassState state;
  state.menu_return_requested = true;
  for (FilterOrder order : {FilterOrder::First, FilterOrder::Second, FilterOrder::Third}) {
    console.canvas().plot(5, 5);
    draw_schematic(order, console, state);
    EXPECT_EQ(console.mode(), ScreenMode::Text);
    EXPECT_EQ(console.canvas().pixel(5, 5), kWhite);
    EXPECT_EQ(console.canvas().pixel(1, 18), kBlack);
  }
}

TEST_F(SchematicTest, LeavesTheGraphicsScreenWithForegroundWhite) {
  draw(FilterOrder::Second);
  EXPECT_EQ(console.mode(), ScreenMode::Graphics);
  EXPECT_EQ(console.canvas().foreground(), kWhite);
}

struct PixelFact {
  FilterOrder order;
  int x;
  int y;
  int colour;
  const char* what;
};

const PixelFact kPixelFacts[] = {
    // Shared by the three pictures: frame, its blue inside, black outside.
    {FilterOrder::First, 1, 18, kWhite, "frame corner"},
    {FilterOrder::First, 2, 19, kBlue, "inside of the frame"},
    {FilterOrder::First, 0, 100, kBlack, "left of the frame"},
    {FilterOrder::First, 639, 100, kBlack, "right of the frame"},
    {FilterOrder::First, 320, 8, kBlack, "text row 1 above the frame"},
    {FilterOrder::First, 320, 470, kBlack, "strip below the frame"},
    {FilterOrder::Third, 320, 8, kBlack, "text row 1 above the frame"},
    {FilterOrder::Third, 637, 462, kBlue, "inside corner of the frame"},
    // First order.
    {FilterOrder::First, 9, 281, kBlack, "inside of the report box"},
    {FilterOrder::First, 75, 382, kWhite, "divider end"},
    {FilterOrder::First, 75, 383, kBlack, "gap below the divider"},
    {FilterOrder::First, 75, 384, kBlack, "gap below the divider"},
    {FilterOrder::First, 75, 385, kWhite, "report box bottom edge"},
    {FilterOrder::First, 230, 115, kWhite, "R1-C1 junction centre on the input wire"},
    {FilterOrder::First, 425, 147, kWhite, "output junction centre"},
    {FilterOrder::First, 512, 147, kWhite, "Vout wire end on the ring"},
    {FilterOrder::First, 513, 147, kBlue, "inside the Vout ring"},
    {FilterOrder::First, 514, 147, kBlue, "inside the Vout ring"},
    {FilterOrder::First, 515, 147, kBlue, "Vout ring centre"},
    // Second order.
    {FilterOrder::Second, 9, 281, kBlack, "inside of the report box"},
    {FilterOrder::Second, 75, 419, kWhite, "divider end"},
    {FilterOrder::Second, 75, 420, kWhite, "report box bottom edge"},
    {FilterOrder::Second, 360, 85, kWhite, "positive supply lead start"},
    {FilterOrder::Second, 360, 86, kWhite, "lowest pixel of the +Vcc ring"},
    {FilterOrder::Second, 425, 145, kWhite, "top of the output junction ring"},
    {FilterOrder::Second, 425, 146, kWhite, "end of the C2 path"},
    {FilterOrder::Second, 425, 147, kWhite, "output junction centre"},
    // Third order.
    {FilterOrder::Third, 9, 251, kBlack, "inside of the report box"},
    {FilterOrder::Third, 75, 434, kWhite, "divider end"},
    {FilterOrder::Third, 75, 435, kWhite, "report box bottom edge"},
    {FilterOrder::Third, 19, 113, kWhite, "in terminal ring, radius 2"},
    {FilterOrder::Third, 19, 112, kBlue, "no radius-3 ring at the in terminal"},
    {FilterOrder::Third, 16, 115, kBlue, "no radius-3 ring at the in terminal"},
    {FilterOrder::Third, 508, 135, kWhite, "out terminal ring, radius 2"},
    {FilterOrder::Third, 508, 134, kBlue, "no radius-3 ring at the out terminal"},
    {FilterOrder::Third, 165, 126, kWhite, "tip of the first triangle"},
    {FilterOrder::Third, 415, 137, kWhite, "tip of the second triangle"},
};

TEST_F(SchematicTest, PixelFactsOfThePictures) {
  for (const PixelFact& fact : kPixelFacts) {
    const GraphicsCanvas& canvas = picture(fact.order);
    EXPECT_EQ(canvas.pixel(fact.x, fact.y), fact.colour)
        << fact.what << " at (" << fact.x << ", " << fact.y << ") in order "
        << static_cast<int>(fact.order);
  }
}

// A white horizontal or vertical run; with `open_ends` the pixels just past
// both ends are blue.
struct Stroke {
  FilterOrder order;
  int x1;
  int y1;
  int x2;
  int y2;
  bool open_ends;
  const char* what;
};

const Stroke kStrokes[] = {
    {FilterOrder::Second, 235, 240, 263, 240, true, "ground long bar"},
    {FilterOrder::Second, 239, 245, 260, 245, true, "ground middle bar"},
    {FilterOrder::Second, 243, 250, 257, 250, true, "ground short bar"},
    {FilterOrder::First, 220, 240, 240, 240, true, "ground long bar"},
    {FilterOrder::Third, 405, 303, 405, 320, true, "pin 1 box"},
    {FilterOrder::Third, 405, 334, 405, 352, true, "pin 2 box"},
    {FilterOrder::Third, 405, 366, 405, 384, true, "pin 3 box"},
    {FilterOrder::Third, 405, 398, 405, 416, true, "pin 4 box"},
    {FilterOrder::Third, 498, 303, 498, 320, true, "pin 8 box"},
    {FilterOrder::Third, 498, 334, 498, 352, true, "pin 7 box"},
    {FilterOrder::Third, 498, 366, 498, 384, true, "pin 6 box"},
    {FilterOrder::Third, 498, 398, 498, 416, true, "pin 5 box"},
    {FilterOrder::Third, 405, 320, 418, 320, false, "pin 1 box bottom"},
    {FilterOrder::Third, 483, 303, 498, 303, false, "pin 8 box top"},
    {FilterOrder::Third, 418, 295, 483, 295, false, "package top edge"},
    {FilterOrder::Third, 418, 295, 418, 418, false, "package left edge"},
    {FilterOrder::Third, 418, 418, 483, 418, false, "package bottom edge"},
};

TEST_F(SchematicTest, StrokesSpanExactly) {
  for (const Stroke& stroke : kStrokes) {
    const GraphicsCanvas& canvas = picture(stroke.order);
    const int step_x = stroke.x2 > stroke.x1 ? 1 : 0;
    const int step_y = stroke.y2 > stroke.y1 ? 1 : 0;
    for (int x = stroke.x1, y = stroke.y1; x <= stroke.x2 && y <= stroke.y2;
         x += step_x, y += step_y) {
      ASSERT_EQ(canvas.pixel(x, y), kWhite) << stroke.what << " at (" << x << ", " << y << ")";
    }
    if (stroke.open_ends) {
      EXPECT_EQ(canvas.pixel(stroke.x1 - step_x, stroke.y1 - step_y), kBlue) << stroke.what;
      EXPECT_EQ(canvas.pixel(stroke.x2 + step_x, stroke.y2 + step_y), kBlue) << stroke.what;
    }
  }
}

// The pixel of a glyph at an offset inside its cell, as the printed cell shows it.
int glyph_pixel(std::uint8_t code, int dx, int dy) {
  return (glyph_bitmap(code)[dy] >> (7 - dx)) & 1 ? kWhite : kBlack;
}

TEST_F(SchematicTest, LabelsBlankTheLinesUnderTheirCells) {
  // (368, 160) is the top-left pixel of the cell of "4"; (408, 160) that of
  // the "-" of the second "-Vee".
  EXPECT_EQ(picture(FilterOrder::First).pixel(368, 160), glyph_pixel('4', 0, 0));
  EXPECT_EQ(picture(FilterOrder::Second).pixel(368, 160), glyph_pixel('4', 0, 0));
  EXPECT_EQ(picture(FilterOrder::Third).pixel(408, 160), glyph_pixel('-', 0, 0));
  EXPECT_EQ(picture(FilterOrder::Third).printed_cell(11, 52), (PrintedCell{'-', 15}));
}

// Draws every step but the texts, then lists the white pixels that lie in a
// cell some text step prints into.
std::set<std::pair<int, int>> drawn_pixels_under_labels(FilterOrder order, Console& console) {
  std::vector<schematic::Step> drawing;
  std::vector<schematic::Step> texts;
  for (const schematic::Step& step : schematic::steps_of(order)) {
    (step.operation == schematic::Operation::Text ? texts : drawing).push_back(step);
  }
  schematic::play_steps(drawing, console);
  std::set<std::pair<int, int>> under;
  for (const schematic::Step& text : texts) {
    const int row = text.y1;
    for (int column = text.x1; column < text.x1 + static_cast<int>(text.words.size()); ++column) {
      for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
        for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) {
          if (console.canvas().pixel(x, y) == kWhite) under.insert({x, y});
        }
      }
    }
  }
  return under;
}

TEST_F(SchematicTest, OnlyOneLabelCellTouchesADrawnLine) {
  using Pixels = std::set<std::pair<int, int>>;
  EXPECT_EQ(drawn_pixels_under_labels(FilterOrder::First, console), (Pixels{{368, 160}}));
  EXPECT_EQ(drawn_pixels_under_labels(FilterOrder::Second, console), (Pixels{{368, 160}}));
  EXPECT_EQ(drawn_pixels_under_labels(FilterOrder::Third, console), (Pixels{{408, 160}}));
}

// The golden pictures were drawn by zeld_draw_schematic and checked by eye
// against the circuits; redraw one with
//   zeld_draw_schematic ORDER tests/report/golden/order_ORDER.png
// only after checking the new picture the same way.
TEST_F(SchematicTest, PicturesMatchTheirGoldenFilesPixelForPixel) {
  for (int order = 1; order <= 3; ++order) {
    const std::filesystem::path golden =
        "tests/report/golden/order_" + std::to_string(order) + ".png";
    const PalettePicture expected = read_palette_png(golden);
    ASSERT_EQ(expected.width, kCanvasWidth) << golden;
    ASSERT_EQ(expected.height, kCanvasHeight) << golden;
    const GraphicsCanvas& canvas = draw(static_cast<FilterOrder>(order));
    int differing = 0;
    std::string first_difference;
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        if (canvas.pixel(x, y) == expected.index_at(x, y)) continue;
        if (differing++ == 0) {
          first_difference = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    EXPECT_EQ(differing, 0) << golden << " differs first at " << first_difference;
  }
}

}  // namespace
}  // namespace zeld
