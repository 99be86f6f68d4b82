#include "graphics/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "graphics/glyphs.h"

namespace zeld {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the canvas that is not black.
Pixels lit_pixels(const GraphicsCanvas& canvas) {
  Pixels lit;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      if (canvas.pixel(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

TEST(CanvasTest, GraphicsModeClearsTheScreenAndDrawsInWhite) {
  GraphicsCanvas canvas;
  canvas.set_foreground(4);
  canvas.draw_line(0, 0, 639, 479);
  canvas.print_glyph(3, 3, 'A', 4);
  canvas.enter_graphics_mode();
  EXPECT_TRUE(lit_pixels(canvas).empty());
  EXPECT_EQ(canvas.printed_cell(3, 3), std::nullopt);
  canvas.plot(10, 20);
  EXPECT_EQ(canvas.pixel(10, 20), 15);
  EXPECT_EQ(canvas.pen(), (Point{10, 20}));
}

TEST(CanvasTest, ANewCanvasIsBlackAndACopyKeepsItsOwnPixels) {
  GraphicsCanvas canvas;
  EXPECT_TRUE(lit_pixels(canvas).empty());
  EXPECT_EQ(canvas.foreground(), 15);
  canvas.plot(5, 6);
  GraphicsCanvas copy = canvas;
  copy.plot(7, 8);
  EXPECT_EQ(lit_pixels(copy), (Pixels{{5, 6}, {7, 8}}));
  canvas = GraphicsCanvas();
  EXPECT_TRUE(lit_pixels(canvas).empty());
  EXPECT_EQ(lit_pixels(copy), (Pixels{{5, 6}, {7, 8}}));
}

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<std::pair<int, int>> first_pixels;
  std::size_t pixel_count;
};

TEST(CanvasTest, LinesSetThePixelsOfTheRasterRule) {
  const LineCase cases[] = {
      // The sloped edges of the op-amp triangle, drawn from either end.
      {319,
       95,
       390,
       147,
       {{319, 95}, {320, 96}, {321, 97}, {322, 97}, {323, 98}, {324, 99}, {325, 100}, {326, 100}},
       72},
      {390,
       147,
       319,
       95,
       {{319, 95}, {320, 96}, {321, 97}, {322, 97}, {323, 98}, {324, 99}, {325, 100}, {326, 100}},
       72},
      {319, 190, 390, 147, {{319, 190}, {320, 189}, {321, 189}, {322, 188}, {323, 187}}, 72},
      // Steeper than 45 degrees, down and up.
      {0, 0, 2, 5, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}, 6},
      {2, 0, 0, 5, {{0, 5}, {1, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}, 6},
      // Vertical from either end, horizontal, a single point.
      {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}, 4},
      {5, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}, 4},
      {4, 4, 4, 4, {{4, 4}}, 1},
  };
  for (const LineCase& line : cases) {
    GraphicsCanvas canvas;
    canvas.draw_line(line.x1, line.y1, line.x2, line.y2);
    const Pixels lit = lit_pixels(canvas);
    EXPECT_EQ(lit.size(), line.pixel_count) << line.x1 << "," << line.y1;
    for (const auto& pixel : line.first_pixels) {
      EXPECT_TRUE(lit.contains(pixel)) << "(" << pixel.first << ", " << pixel.second
                                       << ") on the line from " << line.x1 << "," << line.y1;
    }
    EXPECT_EQ(canvas.pen(), (Point{line.x2, line.y2}));
  }
}

TEST(CanvasTest, PixelsOutsideTheRasterAreNotSet) {
  GraphicsCanvas canvas;
  canvas.draw_line(-5, 10, 5, 10);
  canvas.draw_circle(639, 0, 3.0F);
  canvas.move_pen("D600");
  // Six pixels of the line, the four of the ring left of x = 639, the column.
  EXPECT_EQ(lit_pixels(canvas).size(), 6U + 4U + 480U);
  EXPECT_EQ(canvas.pen(), (Point{639, 600}));
}

TEST(CanvasTest, PenMovesChainOneMovePerCall) {
  GraphicsCanvas canvas;
  canvas.plot(327, 248);
  canvas.move_pen("E5");
  EXPECT_EQ(lit_pixels(canvas),
            (Pixels{{327, 248}, {328, 247}, {329, 246}, {330, 245}, {331, 244}, {332, 243}}));
  EXPECT_EQ(canvas.pen(), (Point{332, 243}));

  const std::pair<const char*, Point> moves[] = {
      {"U2", {332, 241}}, {"D3", {332, 244}}, {"L4", {328, 244}}, {"R10", {338, 244}},
      {"F2", {340, 246}}, {"G3", {337, 249}}, {"H1", {336, 248}},
  };
  for (const auto& [move, end] : moves) {
    canvas.move_pen(move);
    EXPECT_EQ(canvas.pen(), end) << move;
    EXPECT_EQ(canvas.pixel(end.x, end.y), 15) << move;
  }
}

TEST(CanvasTest, MalformedPenMovesAreRefused) {
  GraphicsCanvas canvas;
  for (const char* move : {"", "D", "X5", "D5x", "R-3"}) {
    EXPECT_THROW(canvas.move_pen(move), std::invalid_argument) << '"' << move << '"';
  }
  EXPECT_TRUE(lit_pixels(canvas).empty());
}

Pixels ring(int xc, int yc, const std::vector<std::pair<int, int>>& offsets) {
  Pixels pixels;
  for (const auto& [dx, dy] : offsets) {
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) pixels.insert({xc + sx * dx, yc + sy * dy});
    }
  }
  return pixels;
}

TEST(CanvasTest, CirclesAreTheMidpointRings) {
  GraphicsCanvas canvas;
  canvas.draw_circle(230, 115, 2.0F);
  EXPECT_EQ(lit_pixels(canvas), ring(230, 115, {{0, 2}, {2, 0}, {1, 2}, {2, 1}}));
  EXPECT_EQ(lit_pixels(canvas).size(), 12U);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(canvas.pixel(230 + dx, 115 + dy), 0);
  }
  EXPECT_EQ(canvas.pen(), (Point{230, 115}));

  canvas.enter_graphics_mode();
  canvas.draw_circle(515, 147, 3.0F);
  EXPECT_EQ(lit_pixels(canvas), ring(515, 147, {{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}}));
  EXPECT_EQ(lit_pixels(canvas).size(), 16U);
}

TEST(CanvasTest, BoxAndFloodFillColourExactlyTheInside) {
  GraphicsCanvas canvas;
  canvas.draw_box(1, 18, 638, 463);
  EXPECT_EQ(canvas.pen(), (Point{638, 463}));
  canvas.flood_fill(2, 19, 1, 15);
  EXPECT_EQ(canvas.pen(), (Point{2, 19}));
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      const bool outline = (x == 1 || x == 638) ? (y >= 18 && y <= 463)
                                                : (x > 1 && x < 638 && (y == 18 || y == 463));
      const bool inside = x >= 2 && x <= 637 && y >= 19 && y <= 462;
      const int expected = outline ? 15 : inside ? 1 : 0;
      ASSERT_EQ(canvas.pixel(x, y), expected) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(CanvasTest, FloodFillCrossesEveryColourButTheBorder) {
  GraphicsCanvas canvas;
  canvas.draw_box(10, 10, 20, 20);
  canvas.set_foreground(4);
  canvas.draw_line(12, 12, 18, 12);  // a red stroke inside the box
  canvas.flood_fill(15, 15, 1, 15);
  EXPECT_EQ(canvas.pixel(12, 12), 1);
  EXPECT_EQ(canvas.pixel(11, 19), 1);
  EXPECT_EQ(canvas.pixel(9, 15), 0);
  // Filling with the colour already there ends, and a seed on the border fills nothing.
  canvas.flood_fill(15, 15, 1, 15);
  canvas.flood_fill(10, 15, 2, 15);
  EXPECT_EQ(canvas.pixel(9, 15), 0);
  EXPECT_EQ(canvas.pixel(10, 15), 15);
}

// The fill as a plain breadth-first walk over a copy of the raster, one
// visited flag per pixel: the pixels it fills and the cells that lose their
// printed character.
struct ReferenceFill {
  std::vector<std::uint8_t> pixels;
  std::vector<bool> cell_touched;
};

ReferenceFill reference_fill(const GraphicsCanvas& canvas, Point seed, int fill, int border) {
  ReferenceFill result{{canvas.pixels().begin(), canvas.pixels().end()},
                       std::vector<bool>(kGridRows * kGridColumns, false)};
  const auto inside = [](int x, int y) {
    return x >= 0 && x < kCanvasWidth && y >= 0 && y < kCanvasHeight;
  };
  std::vector<bool> seen(result.pixels.size(), false);
  std::deque<Point> queue;
  const auto reach = [&](int x, int y) {
    if (!inside(x, y) || seen[y * kCanvasWidth + x]) return;
    if (canvas.pixel(x, y) == border) return;
    seen[y * kCanvasWidth + x] = true;
    queue.push_back({x, y});
  };
  reach(seed.x, seed.y);
  while (!queue.empty()) {
    const Point p = queue.front();
    queue.pop_front();
    result.pixels[p.y * kCanvasWidth + p.x] = static_cast<std::uint8_t>(fill);
    result.cell_touched[(p.y / kCellHeight) * kGridColumns + p.x / kCellWidth] = true;
    reach(p.x + 1, p.y);
    reach(p.x - 1, p.y);
    reach(p.x, p.y + 1);
    reach(p.x, p.y - 1);
  }
  return result;
}

// Scattered pixels: the border colour at the given share, any other colour
// (the fill colour among them) elsewhere, from a fixed seed.
void scatter(GraphicsCanvas& canvas, int border, double border_share) {
  std::mt19937 random(20240611);
  std::bernoulli_distribution is_border(border_share);
  std::uniform_int_distribution<int> other_colour(0, 14);
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      int c = border;
      if (!is_border(random)) {
        c = other_colour(random);
        if (c >= border) ++c;
      }
      canvas.set_foreground(c);
      canvas.plot(x, y);
    }
  }
}

// A square spiral of border lines winding in to the seed at the centre.
void spiral(GraphicsCanvas& canvas) {
  canvas.set_foreground(15);
  int left = 4, top = 4, right = 635, bottom = 475;
  while (right - left > 8 && bottom - top > 8) {
    canvas.draw_line(left, top, right, top);
    canvas.draw_line(right, top, right, bottom);
    canvas.draw_line(right, bottom, left + 4, bottom);
    canvas.draw_line(left + 4, bottom, left + 4, top + 8);
    left += 8;
    top += 8;
    right -= 8;
    bottom -= 8;
  }
}

// Teeth from the top and the bottom in turn: the region snakes down and up.
void comb(GraphicsCanvas& canvas) {
  canvas.set_foreground(15);
  for (int x = 3; x < kCanvasWidth; x += 3) {
    if ((x / 3) % 2 == 0) {
      canvas.draw_line(x, 0, x, kCanvasHeight - 3);
    } else {
      canvas.draw_line(x, 2, x, kCanvasHeight - 1);
    }
  }
}

struct FillCase {
  std::string name;
  std::function<void(GraphicsCanvas&)> draw;
  Point seed;
  int fill;
  int border;
};

class FloodFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFillTest, FillsThePixelsOfTheReferenceFillAndForgetsTheirCells) {
  const FillCase& c = GetParam();
  GraphicsCanvas canvas;
  c.draw(canvas);
  for (int column = 1; column <= kGridColumns; column += 7) {
    for (int row = 1; row <= kGridRows; row += 3) canvas.print_glyph(row, column, 'X', 15);
  }
  const ReferenceFill expected = reference_fill(canvas, c.seed, c.fill, c.border);
  std::vector<std::optional<PrintedCell>> printed_before;
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      printed_before.push_back(canvas.printed_cell(row, column));
    }
  }
  canvas.flood_fill(c.seed.x, c.seed.y, c.fill, c.border);
  EXPECT_EQ(canvas.pen(), c.seed);
  const auto mismatch =
      std::mismatch(expected.pixels.begin(), expected.pixels.end(), canvas.pixels().begin());
  if (mismatch.first != expected.pixels.end()) {
    const auto at = mismatch.first - expected.pixels.begin();
    ADD_FAILURE() << "pixel (" << at % kCanvasWidth << ", " << at / kCanvasWidth << ") is "
                  << int{*mismatch.second} << ", the reference fill gives " << int{*mismatch.first};
  }
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      const std::size_t slot = (row - 1) * kGridColumns + (column - 1);
      const auto kept = expected.cell_touched[slot] ? std::nullopt : printed_before[slot];
      ASSERT_EQ(canvas.printed_cell(row, column), kept) << "cell " << row << ", " << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FloodFillTest,
    ::testing::Values(FillCase{"Spiral", spiral, {320, 240}, 1, 15},
                      FillCase{"SpiralFromOutside", spiral, {1, 1}, 2, 15},
                      FillCase{"Comb", comb, {1, 0}, 4, 15},
                      FillCase{"ScatteredWithTheFillColourInside",
                               [](GraphicsCanvas& canvas) { scatter(canvas, 15, 0.35); },
                               {320, 240},
                               1,
                               15},
                      FillCase{"ScatteredFromAnEdge",
                               [](GraphicsCanvas& canvas) { scatter(canvas, 2, 0.3); },
                               {0, 479},
                               9,
                               2},
                      FillCase{"FillInTheBorderColour",
                               [](GraphicsCanvas& canvas) { scatter(canvas, 15, 0.35); },
                               {10, 10},
                               15,
                               15},
                      FillCase{"WholeRaster", [](GraphicsCanvas&) {}, {639, 0}, 3, 15},
                      FillCase{"SeedOutsideTheRaster", comb, {-1, 5}, 3, 15}),
    [](const ::testing::TestParamInfo<FillCase>& param) { return param.param.name; });

TEST(CanvasTest, PrintedCharacterOverwritesItsWholeCell) {
  GraphicsCanvas canvas;
  canvas.draw_line(319, 190, 390, 147);  // passes (368, 160)
  canvas.draw_line(360, 165, 380, 165);
  ASSERT_EQ(canvas.pixel(368, 160), 15);
  canvas.print_glyph(11, 47, '4', 14);
  const GlyphBitmap& glyph = glyph_bitmap('4');
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const int expected = (glyph[dy] >> (7 - dx)) & 1 ? 14 : 0;
      EXPECT_EQ(canvas.pixel(368 + dx, 160 + dy), expected) << dx << "," << dy;
    }
  }
  EXPECT_EQ(canvas.pixel(367, 165), 15);
  EXPECT_EQ(canvas.pixel(376, 165), 15);
  EXPECT_EQ(canvas.printed_cell(11, 47), (PrintedCell{'4', 14}));
}

TEST(CanvasTest, DrawingInACellForgetsThePrintedCharacter) {
  GraphicsCanvas canvas;
  canvas.print_glyph(1, 1, 'A', 15);
  canvas.print_glyph(1, 2, 'B', 15);
  canvas.print_glyph(2, 1, 'C', 15);
  canvas.plot(3, 3);  // in the cell of 'A'
  EXPECT_EQ(canvas.printed_cell(1, 1), std::nullopt);
  EXPECT_EQ(canvas.printed_cell(2, 1), (PrintedCell{'C', 15}));
  canvas.draw_box(0, 20, 30, 40);  // through the cell of 'C'
  EXPECT_EQ(canvas.printed_cell(2, 1), std::nullopt);
  EXPECT_EQ(canvas.printed_cell(1, 2), (PrintedCell{'B', 15}));
  canvas.flood_fill(12, 0, 2, 15);  // spreads into the cell of 'B' from its blank top row
  EXPECT_EQ(canvas.printed_cell(1, 2), std::nullopt);
  canvas.print_glyph(30, 80, 'Z', 3);
  EXPECT_EQ(canvas.printed_cell(30, 80), (PrintedCell{'Z', 3}));
}

TEST(CanvasTest, AGridOnlyCanvasKeepsThePrintedCellsOfOneWithPixels) {
  GraphicsCanvas with_pixels;
  GraphicsCanvas grid_only(CanvasPixels::GridOnly);
  EXPECT_TRUE(with_pixels.keeps_pixels());
  EXPECT_FALSE(grid_only.keeps_pixels());
  for (GraphicsCanvas* canvas : {&with_pixels, &grid_only}) {
    for (int row = 1; row <= kGridRows; ++row) {
      for (int column = 1; column <= kGridColumns; column += row % 5 + 1) {
        canvas->print_glyph(row, column, static_cast<std::uint8_t>('A' + (row + column) % 26),
                            row % 16);
      }
    }
    canvas->set_foreground(4);
    canvas->draw_line(5, 470, 600, 20);
    canvas->draw_circle(320, 240, 40);
    canvas->scroll_text_window();
    canvas->move_pen("R30");
    canvas->print_glyph(29, 3, 'Q', 2);
  }
  EXPECT_EQ(grid_only.pen(), with_pixels.pen());
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      ASSERT_EQ(grid_only.printed_cell(row, column), with_pixels.printed_cell(row, column))
          << "cell " << row << ", " << column;
    }
  }
  EXPECT_THROW(grid_only.flood_fill(1, 1, 2, 15), std::logic_error);
}

TEST(CanvasTest, ScrollMovesRowsTwoToTwentyNineUpAndKeepsRowThirty) {
  GraphicsCanvas canvas;
  canvas.plot(5, 0);    // row 1: scrolled away
  canvas.plot(6, 16);   // row 2 -> row 1
  canvas.plot(7, 463);  // row 29 -> row 28
  canvas.plot(8, 464);  // row 30 stays
  canvas.print_glyph(2, 10, 'A', 15);
  canvas.print_glyph(1, 11, 'B', 15);
  canvas.print_glyph(30, 12, 'C', 15);
  canvas.scroll_text_window();
  EXPECT_EQ(canvas.pixel(5, 0), 0);
  EXPECT_EQ(canvas.pixel(6, 0), 15);
  EXPECT_EQ(canvas.pixel(7, 447), 15);
  EXPECT_EQ(canvas.pixel(7, 463), 0);
  EXPECT_EQ(canvas.pixel(8, 464), 15);
  EXPECT_EQ(canvas.printed_cell(1, 10), (PrintedCell{'A', 15}));
  EXPECT_EQ(canvas.printed_cell(2, 10), std::nullopt);
  EXPECT_EQ(canvas.printed_cell(1, 11), std::nullopt);
  EXPECT_EQ(canvas.printed_cell(30, 12), (PrintedCell{'C', 15}));
  for (int y = 448; y < 464; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) ASSERT_EQ(canvas.pixel(x, y), 0);
  }
}

}  // namespace
}  // namespace zeld
