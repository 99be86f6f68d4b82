// The 640x480 sixteen-colour graphics screen with its 80x30 text grid of
// 8x16 cells. Headless: a raster of colour indices that a front-end shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "graphics/sketch.h"

namespace zeld {

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kGridColumns = 80;
inline constexpr int kGridRows = 30;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A grid cell whose last writer was a printed character.
struct PrintedCell {
  std::uint8_t glyph = ' ';
  std::uint8_t foreground = 15;
  bool operator==(const PrintedCell&) const = default;
};

// What a canvas keeps: its pixels, or its text grid alone (which character was
// printed last into each cell), to read back what was printed without the
// cost of a raster.
enum class CanvasPixels { Kept, GridOnly };

class GraphicsCanvas {
 public:
  explicit GraphicsCanvas(CanvasPixels kept = CanvasPixels::Kept);

  // Every pixel black, foreground 15, pen at (0, 0), no printed cells, an
  // empty sketch.
  void enter_graphics_mode();
  // Without its pixels a canvas draws nothing, but a drawing still makes the
  // cells it passes forget their printed characters; pixel() and pixels()
  // hold nothing to read, and a flood fill throws std::logic_error.
  bool keeps_pixels() const { return kept_ == CanvasPixels::Kept; }

  void set_foreground(int colour) { foreground_ = static_cast<std::uint8_t>(colour & 15); }
  int foreground() const { return foreground_; }
  // The part the lines and rings drawn from now on belong to.
  void set_part(Part part) { sketch_.set_part(part); }
  Point pen() const { return pen_; }

  void draw_line(int x1, int y1, int x2, int y2);
  void draw_box(int x1, int y1, int x2, int y2);
  void plot(int x, int y);
  // One move: a letter U D L R E F G H and a decimal count, as "D102".
  void move_pen(std::string_view move);
  void draw_circle(int x, int y, float radius);
  void flood_fill(int x, int y, int fill, int border);

  // Text grid, row 1..30 and column 1..80: the glyph's pixels take
  // `foreground`, every other pixel of the cell takes colour 0.
  void print_glyph(int row, int column, std::uint8_t glyph, int foreground);
  // The scroll of the grid's window, rows 1..29: y = 16..463 move up by 16,
  // y = 448..463 become colour 0, row 30 stays.
  void scroll_text_window();

  std::uint8_t pixel(int x, int y) const { return pixels_[index(x, y)]; }
  const std::array<std::uint8_t, kCanvasWidth * kCanvasHeight>& pixels() const {
    return pixels_.all();
  }
  // The character printed last into the cell, unless a drawing touched it since.
  std::optional<PrintedCell> printed_cell(int row, int column) const;
  const Sketch& sketch() const { return sketch_; }

  // Tells this canvas from any other, and this state of it from every
  // earlier one: the pair changes whenever a pixel, a printed cell or the
  // sketch may have.
  std::uint64_t identity() const { return identity_.value; }
  std::uint64_t revision() const { return revision_; }

 private:
  static int index(int x, int y) { return y * kCanvasWidth + x; }
  void set_pixel(int x, int y, std::uint8_t colour);
  // The rectangle a fill's marks lie in, corners included.
  struct Extent {
    int left;
    int top;
    int right;
    int bottom;
  };
  // A pixel value no colour takes: the region a fill has reached so far.
  static constexpr std::uint8_t kRegionMark = 0x80;
  Extent mark_region(int x, int y, std::uint8_t border_colour);

  // The pixels, zeroed, taken from the heap at the first write: a canvas that
  // is never drawn on costs no clearing and no memory.
  class Raster {
   public:
    using Pixels = std::array<std::uint8_t, kCanvasWidth * kCanvasHeight>;
    Raster() = default;
    Raster(const Raster& other)
        : pixels_(other.pixels_ ? std::make_unique<Pixels>(*other.pixels_) : nullptr) {}
    Raster& operator=(const Raster& other) {
      if (this != &other) {
        pixels_ = other.pixels_ ? std::make_unique<Pixels>(*other.pixels_) : nullptr;
      }
      return *this;
    }
    std::uint8_t& operator[](int at) { return (*written())[static_cast<std::size_t>(at)]; }
    std::uint8_t operator[](int at) const { return all()[static_cast<std::size_t>(at)]; }
    Pixels::iterator begin() { return written()->begin(); }
    void fill(std::uint8_t value) {
      if (pixels_ || value != 0) written()->fill(value);
    }
    const Pixels& all() const { return pixels_ ? *pixels_ : blank(); }

   private:
    Pixels* written() {
      if (!pixels_) pixels_ = std::make_unique<Pixels>();  // value-initialised: zeroed
      return pixels_.get();
    }
    static const Pixels& blank() {
      static const Pixels zeros{};
      return zeros;
    }
    std::unique_ptr<Pixels> pixels_;
  };

  CanvasPixels kept_;
  // Drawn on only when the pixels are kept, never touched otherwise.
  Raster pixels_;
  std::array<std::optional<PrintedCell>, kGridRows * kGridColumns> printed_{};
  std::uint8_t foreground_ = 15;
  Point pen_{};
  Sketch sketch_;
  // A copy is another canvas: it takes an identity of its own.
  struct Identity {
    Identity() : value(next()) {}
    Identity(const Identity&) : value(next()) {}
    Identity& operator=(const Identity&) {
      value = next();
      return *this;
    }
    static std::uint64_t next();
    std::uint64_t value;
  };
  Identity identity_;
  std::uint64_t revision_ = 0;
};

}  // namespace zeld
