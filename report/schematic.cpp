#include "report/schematic.h"

#include "report/schematic_steps.h"

namespace zeld {
namespace {

using schematic::Operation;
using schematic::Step;

// Each blank-separated word of `moves` is one pen move, made by its own call.
void make_moves(GraphicsCanvas& canvas, std::string_view moves) {
  while (!moves.empty()) {
    const auto blank = moves.find(' ');
    const auto word = moves.substr(0, blank);
    if (!word.empty()) canvas.move_pen(word);
    if (blank == std::string_view::npos) break;
    moves.remove_prefix(blank + 1);
  }
}

void play(const Step& step, Console& console) {
  GraphicsCanvas& canvas = console.canvas();
  switch (step.operation) {
    case Operation::EnterGraphics:
      console.enter_graphics_mode();
      break;
    case Operation::SetForeground:
      console.set_foreground(step.x1);
      break;
    case Operation::SetPart:
      canvas.set_part(static_cast<Part>(step.x1));
      break;
    case Operation::Box:
      canvas.draw_box(step.x1, step.y1, step.x2, step.y2);
      break;
    case Operation::Fill:
      canvas.flood_fill(step.x1, step.y1, step.x2, step.y2);
      break;
    case Operation::Line:
      canvas.draw_line(step.x1, step.y1, step.x2, step.y2);
      break;
    case Operation::PlotMoves:
      canvas.plot(step.x1, step.y1);
      make_moves(canvas, step.words);
      break;
    case Operation::Moves:
      make_moves(canvas, step.words);
      break;
    case Operation::Circle:
      canvas.draw_circle(step.x1, step.y1, step.radius);
      break;
    case Operation::Text:
      console.move_cursor(step.y1, step.x1);
      console.print_line(step.words);
      break;
  }
}

}  // namespace

namespace schematic {

void play_steps(std::span<const Step> steps, Console& console) {
  for (const Step& step : steps) play(step, console);
}

std::span<const Step> steps_of(FilterOrder order) {
  switch (order) {
    case FilterOrder::First:
      return first_order_steps();
    case FilterOrder::Second:
      return second_order_steps();
    case FilterOrder::Third:
      return third_order_steps();
  }
  return {};
}

}  // namespace schematic

void draw_schematic(FilterOrder order, Console& console, const PassState& state) {
  if (state.menu_return_requested) return;
  schematic::play_steps(schematic::steps_of(order), console);
}

}  // namespace zeld
