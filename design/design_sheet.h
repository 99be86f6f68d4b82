// The state one design pass shares: the design sheet, the menu answer and the
// request to go back to the main menu.
#pragma once

#include <array>
#include <string>

namespace zeld {

enum class FilterOrder { First = 1, Second = 2, Third = 3 };

// Every field is a single-precision number. Index k is the part labelled Rk or
// Ck; index 0 is not used.
struct DesignSheet {
  float cutoff_hz = 0;
  float tolerance_pct = 0;
  std::array<float, 6> ideal_r{};
  std::array<float, 4> ideal_c{};
  std::array<float, 6> chosen_r{};
  std::array<float, 4> chosen_c{};
};

struct PassState {
  DesignSheet sheet;
  std::string menu_selection;
  bool menu_return_requested = false;
};

// "First", "Second" or "Third".
const char* order_name(FilterOrder order);

// Number of resistors and capacitors an order uses.
int resistor_count(FilterOrder order);
int capacitor_count(FilterOrder order);

}  // namespace zeld
