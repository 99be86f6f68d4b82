// The design equations of the three filter orders.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "design/design_sheet.h"

namespace zeld {

// Shows "COMPUTING VALUES", fills the ideal values of the order from
// `cutoff_hz`, then picks their standard values from the tables in
// `data_directory`. Does nothing while `menu_return_requested` is set.
// Throws DataFault for a missing or damaged table.
void design_first_order(Console& console, PassState& state,
                        const std::filesystem::path& data_directory);
void design_second_order(Console& console, PassState& state,
                         const std::filesystem::path& data_directory);
void design_third_order(Console& console, PassState& state,
                        const std::filesystem::path& data_directory);
// The ideal values of the order's circuit from its first resistor (1750 Ω
// in the interactive design; half of it in the second order), by the same
// equations and the same arithmetic as the design itself.
void fill_classic_values(FilterOrder order, DesignSheet& d, float first_resistor);

void design_filter(FilterOrder order, Console& console, PassState& state,
                   const std::filesystem::path& data_directory);

}  // namespace zeld
