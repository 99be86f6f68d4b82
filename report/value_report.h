// The list of chosen component values printed into the report box.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// Prints the banner, the value lines, the op-amp, cutoff and supply lines,
// then waits at the closing prompt. Rescales the shown fields of the sheet in
// place. Does nothing while `menu_return_requested` is set.
void show_value_report(FilterOrder order, Console& console, PassState& state);

// The rows the report of `order` fills (banner, value lines, op-amp and supply
// lines; not the closing prompt), in screen order, each as it reads from
// column 1: a printed character where one was printed last, a blank elsewhere,
// trailing blanks dropped, in UTF-8 (the ohm sign as "Ω"). Reads the screen as
// it stands while the closing prompt waits (from the front-end's key wait): the
// line end after the answer scrolls the report's rows. Throws std::logic_error
// when the cursor has left the prompt's row.
std::vector<std::string> report_text_rows(FilterOrder order, const Console& console);

// One part line of the report as shown: "R1", "1.8", "KΩ".
struct ShownValue {
  std::string label;
  std::string text;  // the number without its sign blank and trailing blank
  std::string unit;  // "Ω", "KΩ", "MΩ", "pf", "uf" or "farads"
  bool operator==(const ShownValue&) const = default;
};

// The part lines of the report of `order`, resistors then capacitors, read
// from the screen under the same condition as report_text_rows.
std::vector<ShownValue> shown_values(FilterOrder order, const Console& console);

}  // namespace zeld
