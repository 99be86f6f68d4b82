// The program's spine: the intro screen, then one pass of the main loop per
// menu choice until the user quits.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// Every number of the pass state becomes 0 and every text empty.
void reset_pass_state(PassState& state);

// One design for `order`: parameters, design, schematic, value report.
void run_design_pass(FilterOrder order, Console& console, PassState& state,
                     const std::filesystem::path& data_directory);

// Runs passes until choice 4, which clears the screen and returns.
void run_main_loop(Console& console, PassState& state, const std::filesystem::path& data_directory);

// The whole interactive program: the intro screen, then the main loop. Owns
// the state the passes share.
void run_program(Console& console, const std::filesystem::path& data_directory);

}  // namespace zeld
