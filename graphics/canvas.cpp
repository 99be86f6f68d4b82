#include "graphics/canvas.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/glyphs.h"

namespace zeld {
namespace {

bool inside_raster(int x, int y) {
  return x >= 0 && x < kCanvasWidth && y >= 0 && y < kCanvasHeight;
}

int cell_slot(int row, int column) {
  return (row - 1) * kGridColumns + (column - 1);
}

bool inside_grid(int row, int column) {
  return row >= 1 && row <= kGridRows && column >= 1 && column <= kGridColumns;
}

// The offset of one unit of a pen move letter.
Point move_direction(char letter) {
  switch (letter) {
    case 'U':
      return {0, -1};
    case 'D':
      return {0, 1};
    case 'L':
      return {-1, 0};
    case 'R':
      return {1, 0};
    case 'E':
      return {1, -1};
    case 'F':
      return {1, 1};
    case 'G':
      return {-1, 1};
    case 'H':
      return {-1, -1};
    default:
      throw std::invalid_argument("unknown pen move letter in \"" + std::string(1, letter) + "\"");
  }
}

}  // namespace

std::uint64_t GraphicsCanvas::Identity::next() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// The state enter_graphics_mode sets, with the raster black from its
// allocation.
GraphicsCanvas::GraphicsCanvas(CanvasPixels kept) : kept_(kept), revision_(1) {}

void GraphicsCanvas::enter_graphics_mode() {
  if (keeps_pixels()) pixels_.fill(0);
  printed_.fill(std::nullopt);
  foreground_ = 15;
  pen_ = {};
  sketch_.clear();
  ++revision_;
}

void GraphicsCanvas::set_pixel(int x, int y, std::uint8_t colour) {
  if (!inside_raster(x, y)) return;
  ++revision_;
  if (keeps_pixels()) pixels_[index(x, y)] = colour;
  printed_[cell_slot(y / kCellHeight + 1, x / kCellWidth + 1)].reset();
}

// One pixel per step along the longer axis, walked from the end with the
// smaller x; the floor of the quotient picks the pixel on the shorter axis.
void GraphicsCanvas::draw_line(int x1, int y1, int x2, int y2) {
  sketch_.add_line(x1, y1, x2, y2, foreground_);
  ++revision_;
  const bool first_is_left = x1 <= x2;
  const int xa = first_is_left ? x1 : x2;
  const int ya = first_is_left ? y1 : y2;
  const int yb = first_is_left ? y2 : y1;
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int s = yb > ya ? 1 : -1;
  if (dx == 0) {
    for (int k = 0; k <= dy; ++k) set_pixel(xa, ya + s * k, foreground_);
  } else if (dy < dx) {
    for (int k = 0; k <= dx; ++k) {
      set_pixel(xa + k, ya + s * ((4 * k * dy + 3 * dx) / (4 * dx)), foreground_);
    }
  } else {
    for (int k = 0; k <= dy; ++k) {
      set_pixel(xa + (4 * k * dx + 3 * dy) / (4 * dy), ya + s * k, foreground_);
    }
  }
  pen_ = {x2, y2};
}

void GraphicsCanvas::draw_box(int x1, int y1, int x2, int y2) {
  draw_line(x1, y2, x2, y2);
  draw_line(x1, y1, x2, y1);
  draw_line(x2, y1, x2, y2);
  draw_line(x1, y1, x1, y2);
  pen_ = {x2, y2};
}

void GraphicsCanvas::plot(int x, int y) {
  set_pixel(x, y, foreground_);
  pen_ = {x, y};
}

void GraphicsCanvas::move_pen(std::string_view move) {
  if (move.size() < 2)
    throw std::invalid_argument("pen move \"" + std::string(move) + "\" has no count");
  const Point unit = move_direction(move.front());
  int count = 0;
  const char* first = move.data() + 1;
  const char* last = move.data() + move.size();
  const auto [end, error] = std::from_chars(first, last, count);
  if (error != std::errc{} || end != last || count < 0) {
    throw std::invalid_argument("pen move \"" + std::string(move) + "\" has no valid count");
  }
  const Point from = pen_;
  draw_line(from.x, from.y, from.x + unit.x * count, from.y + unit.y * count);
}

// Midpoint rule: eight symmetric pixels per step, from the top of the circle
// until the diagonal.
void GraphicsCanvas::draw_circle(int x, int y, float radius) {
  const int r = static_cast<int>(std::lround(radius));
  sketch_.add_ring(x, y, r, foreground_);
  ++revision_;
  int px = 0;
  int py = r;
  int d = 1 - r;
  for (;;) {
    for (const Point offset : {Point{px, py}, Point{py, px}}) {
      set_pixel(x + offset.x, y + offset.y, foreground_);
      set_pixel(x - offset.x, y + offset.y, foreground_);
      set_pixel(x + offset.x, y - offset.y, foreground_);
      set_pixel(x - offset.x, y - offset.y, foreground_);
    }
    if (px >= py) break;
    if (d >= 0) {
      d += 2 - 2 * py;
      --py;
    }
    d += 2 * px + 3;
    ++px;
  }
  pen_ = {x, y};
}

// Scanline fill of the region of the seed: the pixels not in the border colour
// that horizontal and vertical steps reach from it. The region is first marked
// with a value no colour takes, so that a pixel that had the fill colour before
// is still told from one the fill reached, then the marks take the fill colour.
// The only memory is a stack of runs still to look along.
void GraphicsCanvas::flood_fill(int x, int y, int fill, int border) {
  ++revision_;
  pen_ = {x, y};
  if (!keeps_pixels()) throw std::logic_error("a flood fill needs the canvas's pixels");
  const auto border_colour = static_cast<std::uint8_t>(border & 15);
  if (!inside_raster(x, y) || pixels_[index(x, y)] == border_colour) return;
  const Extent marked = mark_region(x, y, border_colour);
  const auto fill_colour = static_cast<std::uint8_t>(fill & 15);
  for (int py = marked.top; py <= marked.bottom; ++py) {
    for (int px = marked.left; px <= marked.right; ++px) {
      if (pixels_[index(px, py)] == kRegionMark) set_pixel(px, py, fill_colour);
    }
  }
}

GraphicsCanvas::Extent GraphicsCanvas::mark_region(int x, int y, std::uint8_t border_colour) {
  const auto open = [&](int px, int py) {
    const std::uint8_t value = pixels_[index(px, py)];
    return value != border_colour && value != kRegionMark;
  };
  // A run of a row to look along for open pixels.
  struct Run {
    int y;
    int left;
    int right;
  };
  Extent marked{x, y, x, y};
  std::vector<Run> pending{{y, x, x}};
  while (!pending.empty()) {
    const Run run = pending.back();
    pending.pop_back();
    if (run.y < 0 || run.y >= kCanvasHeight) continue;
    for (int px = run.left; px <= run.right; ++px) {
      if (!open(px, run.y)) continue;
      int left = px;
      while (left > 0 && open(left - 1, run.y)) --left;
      int right = px;
      while (right < kCanvasWidth - 1 && open(right + 1, run.y)) ++right;
      std::fill(pixels_.begin() + index(left, run.y), pixels_.begin() + index(right, run.y) + 1,
                kRegionMark);
      marked = {std::min(marked.left, left), std::min(marked.top, run.y),
                std::max(marked.right, right), std::max(marked.bottom, run.y)};
      pending.push_back({run.y - 1, left, right});
      pending.push_back({run.y + 1, left, right});
      px = right;  // the pixel after the run is closed
    }
  }
  return marked;
}

void GraphicsCanvas::print_glyph(int row, int column, std::uint8_t glyph, int foreground) {
  if (!inside_grid(row, column)) throw std::out_of_range("text cell outside the grid");
  const auto colour = static_cast<std::uint8_t>(foreground & 15);
  printed_[cell_slot(row, column)] = PrintedCell{glyph, colour};
  ++revision_;
  if (!keeps_pixels()) return;
  const GlyphBitmap& bitmap = glyph_bitmap(glyph);
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool ink = (bitmap[dy] >> (7 - dx)) & 1;
      pixels_[index(left + dx, top + dy)] = ink ? colour : std::uint8_t{0};
    }
  }
}

void GraphicsCanvas::scroll_text_window() {
  constexpr int window_top = kCellHeight;                    // y = 16
  constexpr int window_end = (kGridRows - 1) * kCellHeight;  // y = 464
  constexpr int last_band = window_end - kCellHeight;        // y = 448
  if (keeps_pixels()) {
    std::copy(pixels_.begin() + index(0, window_top), pixels_.begin() + index(0, window_end),
              pixels_.begin());
    std::fill(pixels_.begin() + index(0, last_band), pixels_.begin() + index(0, window_end),
              std::uint8_t{0});
  }
  for (int row = 1; row <= kGridRows - 2; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      printed_[cell_slot(row, column)] = printed_[cell_slot(row + 1, column)];
    }
  }
  for (int column = 1; column <= kGridColumns; ++column) {
    printed_[cell_slot(kGridRows - 1, column)].reset();
  }
  sketch_.scroll_band(0, window_end, kCellHeight);
  ++revision_;
}

std::optional<PrintedCell> GraphicsCanvas::printed_cell(int row, int column) const {
  if (!inside_grid(row, column)) return std::nullopt;
  return printed_[cell_slot(row, column)];
}

}  // namespace zeld
