// The program's spine: the intro screen, then one pass of the main loop per
// menu choice until the user quits.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// Told what the passes do, for what is kept or shown beside the screens; it
// changes nothing on them.
class PassObserver {
 public:
  virtual ~PassObserver() = default;
  // The design step of a pass has finished (the menu was not asked for):
  // `state` holds the sheet before the value report rescales it. The result
  // screen follows.
  virtual void designed(FilterOrder order, const PassState& state) = 0;
  // The pass has ended: its result screen, if any, is gone.
  virtual void pass_ended() = 0;
};

// Every number of the pass state becomes 0 and every text empty.
void reset_pass_state(PassState& state);

// One design for `order`: parameters, design, schematic, value report.
void run_design_pass(FilterOrder order, Console& console, PassState& state,
                     const std::filesystem::path& data_directory, PassObserver* observer = nullptr);

// Runs passes until choice 4, which clears the screen and returns.
void run_main_loop(Console& console, PassState& state, const std::filesystem::path& data_directory,
                   PassObserver* observer = nullptr);

// The whole interactive program: the intro screen, then the main loop. Owns
// the state the passes share.
void run_program(Console& console, const std::filesystem::path& data_directory,
                 PassObserver* observer = nullptr);

}  // namespace zeld
