// The drawing steps of the schematics: each picture is a fixed table of
// these, played in order by draw_schematic.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"
#include "design/design_sheet.h"
#include "graphics/sketch.h"

namespace zeld::schematic {

enum class Operation {
  EnterGraphics,  // switch to the cleared graphics screen
  SetForeground,  // colour of everything drawn and printed after it
  SetPart,        // the circuit part (x1, a Part) that what is drawn after it belongs to
  Box,            // outline with corners (x1, y1), (x2, y2)
  Fill,           // flood fill from (x1, y1) with colour x2 up to border colour y2
  Line,           // line (x1, y1) to (x2, y2)
  PlotMoves,      // plot (x1, y1), then one pen move per word of `words`
  Moves,          // pen moves from where the pen stands, one per word of `words`
  Circle,         // ring centred on (x1, y1) with `radius`
  Text,           // cursor to row y1, column x1, then print `words` as a line
};

struct Step {
  Operation operation = Operation::EnterGraphics;
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  float radius = 0.0F;
  // The pen moves separated by blanks, or the text of a text step.
  std::string_view words;
};

constexpr Step make_step(Operation operation, int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0) {
  Step step;
  step.operation = operation;
  step.x1 = x1;
  step.y1 = y1;
  step.x2 = x2;
  step.y2 = y2;
  return step;
}

constexpr Step enter_graphics() {
  return make_step(Operation::EnterGraphics);
}
constexpr Step set_foreground(int colour) {
  return make_step(Operation::SetForeground, colour);
}
constexpr Step part(Part drawn) {
  return make_step(Operation::SetPart, static_cast<int>(drawn));
}
constexpr Step box(int x1, int y1, int x2, int y2) {
  return make_step(Operation::Box, x1, y1, x2, y2);
}
constexpr Step fill(int x, int y, int colour, int border) {
  return make_step(Operation::Fill, x, y, colour, border);
}
constexpr Step line(int x1, int y1, int x2, int y2) {
  return make_step(Operation::Line, x1, y1, x2, y2);
}
constexpr Step plot_moves(int x, int y, std::string_view moves) {
  Step step = make_step(Operation::PlotMoves, x, y);
  step.words = moves;
  return step;
}
constexpr Step moves(std::string_view moves) {
  Step step = make_step(Operation::Moves);
  step.words = moves;
  return step;
}
constexpr Step circle(int x, int y, float radius) {
  Step step = make_step(Operation::Circle, x, y);
  step.radius = radius;
  return step;
}
constexpr Step text(int row, int column, std::string_view printed) {
  Step step = make_step(Operation::Text, column, row);
  step.words = printed;
  return step;
}

// The table of each order.
std::span<const Step> first_order_steps();
std::span<const Step> second_order_steps();
std::span<const Step> third_order_steps();
std::span<const Step> steps_of(FilterOrder order);

// Carries out the steps in order on the console and its graphics canvas.
void play_steps(std::span<const Step> steps, Console& console);

}  // namespace zeld::schematic
