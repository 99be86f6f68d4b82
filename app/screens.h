// The program's own text screens: the intro, the main menu, the
// invalid-selection screen and the design parameter entry.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// The title bar of the main menu and the parameter screen (80 characters).
inline constexpr std::string_view kTitleBar =
    "                      ZELD - LOW-PASS ACTIVE OP-AMP FILTER                      ";

// Draws the intro screen and returns when the user has pressed ENTER.
void show_intro_screen(Console& console);
// Draws the main menu and stores the typed answer in `menu_selection`.
void show_main_menu(Console& console, PassState& state);
// Beeps, says what the menu expects and waits for ENTER.
void show_invalid_selection(Console& console);
// Reads the cutoff frequency and the tolerance into the sheet, or sets
// `menu_return_requested` when the user types M.
void enter_design_parameters(Console& console, PassState& state);
// The message that refuses a cutoff frequency, or nothing when it is accepted
// (above 0 and at most 1.08e8 Hz).
std::optional<std::string_view> check_cutoff(float cutoff_hz);

// Prints `text` at the given cell and ends the line.
void print_at(Console& console, int row, int column, std::string_view text);
// A double-line frame in the current colours, its corners on rows `top` and
// `bottom` in columns `left` and `right`.
void draw_double_frame(Console& console, int top, int bottom, int left, int right);
// The screens' drawing loops: `text` at `column` on one row per pass, the
// passes counted with a single-precision counter from 1 that advances by two
// per pass while it is not above `last_count`; `row_step` is added to the row
// each pass.
void draw_counted_rows(Console& console, float first_row, float row_step, float last_count,
                       int column, std::string_view text);

}  // namespace zeld
