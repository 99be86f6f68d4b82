// What the strokes on the graphics screen are: every line and ring drawn,
// in drawing order, with the part of the circuit it belongs to. The raster
// keeps the pixels; the sketch keeps their meaning, so that a front-end
// that cannot show pixels can draw each part as a symbol of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zeld {

// The part of a circuit a stroke draws.
enum class Part : std::uint8_t {
  Outline,         // frames, boxes, dividers: anything that is no circuit part
  Wire,            // a conductor, supply leads included
  Resistor,        // the zigzag of a resistor
  CapacitorPlate,  // one plate of a capacitor
  Ground,          // a bar of a grounding symbol
  OpAmp,           // a side of an op-amp's triangle
  PlusSign,        // the + input's sign drawn inside an op-amp
  MinusSign,       // the - input's sign drawn inside an op-amp
  Terminal,        // the ring of an input, output or supply terminal
  Junction,        // the dot where wires join
  PinDiagram,      // the outline of a package and its pins
  PinMark,         // the pin-1 mark of a package
};

struct SketchStroke {
  Part part = Part::Outline;
  std::uint8_t colour = 15;
  bool ring = false;  // a ring centred on (x1, y1) with `radius`; a line otherwise
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  int radius = 0;
  bool operator==(const SketchStroke&) const = default;
};

class Sketch {
 public:
  void set_part(Part part) { part_ = part; }

  void add_line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    strokes_.push_back(SketchStroke{part_, colour, false, x1, y1, x2, y2, 0});
  }
  void add_ring(int x, int y, int radius, std::uint8_t colour) {
    strokes_.push_back(SketchStroke{part_, colour, true, x, y, x, y, radius});
  }
  // A new picture: no strokes, and what follows is an outline until said otherwise.
  void clear() {
    strokes_.clear();
    part_ = Part::Outline;
  }
  // The strokes between y = top and y = bottom - 1 move up by `distance`;
  // those that leave that band are dropped, as their pixels are.
  void scroll_band(int top, int bottom, int distance) {
    std::vector<SketchStroke> kept;
    for (SketchStroke stroke : strokes_) {
      const int low = stroke.ring ? stroke.y1 - stroke.radius : std::min(stroke.y1, stroke.y2);
      const int high = stroke.ring ? stroke.y1 + stroke.radius : std::max(stroke.y1, stroke.y2);
      if (low >= top && high < bottom) {
        if (low - distance < top) continue;
        stroke.y1 -= distance;
        stroke.y2 -= distance;
      }
      kept.push_back(stroke);
    }
    strokes_ = std::move(kept);
  }
  const std::vector<SketchStroke>& strokes() const { return strokes_; }

 private:
  std::vector<SketchStroke> strokes_;
  Part part_ = Part::Outline;
};

}  // namespace zeld
