#include "app/main_loop.h"

#include "app/screens.h"
#include "design/design_equations.h"
#include "report/schematic.h"
#include "report/value_report.h"

namespace zeld {

void reset_pass_state(PassState& state) {
  state = PassState{};
}

void run_design_pass(FilterOrder order, Console& console, PassState& state,
                     const std::filesystem::path& data_directory, PassObserver* observer) {
  enter_design_parameters(console, state);
  design_filter(order, console, state, data_directory);
  if (observer != nullptr && !state.menu_return_requested) observer->designed(order, state);
  draw_schematic(order, console, state);
  show_value_report(order, console, state);
  if (observer != nullptr) observer->pass_ended();
}

void run_main_loop(Console& console, PassState& state, const std::filesystem::path& data_directory,
                   PassObserver* observer) {
  for (;;) {
    reset_pass_state(state);
    show_main_menu(console, state);
    const double choice = text_to_number(state.menu_selection);
    if (choice == 1) {
      run_design_pass(FilterOrder::First, console, state, data_directory, observer);
    } else if (choice == 2) {
      run_design_pass(FilterOrder::Second, console, state, data_directory, observer);
    } else if (choice == 3) {
      run_design_pass(FilterOrder::Third, console, state, data_directory, observer);
    } else if (choice == 4) {
      console.clear_screen();
      return;
    } else {
      show_invalid_selection(console);
    }
  }
}

void run_program(Console& console, const std::filesystem::path& data_directory,
                 PassObserver* observer) {
  PassState state;
  show_intro_screen(console);
  run_main_loop(console, state, data_directory, observer);
}

}  // namespace zeld
