// The warnings of a design as its commands give them: the part values of a
// design sheet checked against the bounds and the tables' ends, and the
// warnings as text lines and as JSON.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <vector>

#include "alternatives/alternative_design.h"
#include "checks/design_warnings.h"
#include "design/design_sheet.h"

namespace zeld {

// The parts of `sheet` (R1 ..., then C1 ...) with their ideal and chosen values.
std::vector<CascadePart> sheet_parts(FilterOrder order, const DesignSheet& sheet);

// The warnings of the sheet's values: its resistors against the ends of the
// table of its tolerance, its capacitors against the capacitor table's.
// Throws DataFault for a missing or damaged table.
std::vector<DesignWarning> sheet_part_warnings(FilterOrder order, const DesignSheet& sheet,
                                               const std::filesystem::path& data_directory);

// Every warning of a design: its values (the resistors against the table of
// the tolerance answer `tolerance_pct`), the miss of its chosen values'
// -3 dB point (`chosen_f_3db_hz`) beyond the resistor class, and the op-amp's
// shortfalls against `needs`. Throws DataFault as sheet_part_warnings() does.
std::vector<DesignWarning> design_warnings(const Cascade& cascade, float tolerance_pct,
                                           const std::filesystem::path& data_directory,
                                           double chosen_f_3db_hz, double class_pct,
                                           const OpAmpNeeds& needs, const GivenOpAmp& opamp);
// The same for the classic cascade of a design sheet.
std::vector<DesignWarning> design_warnings(FilterOrder order, const DesignSheet& sheet,
                                           const std::filesystem::path& data_directory,
                                           double chosen_f_3db_hz, double class_pct,
                                           const OpAmpNeeds& needs, const GivenOpAmp& opamp);

// The warnings of a design on the cascade alone, for ideal op-amps: its
// parts against the bounds and the ends of its tables (the tolerance's
// resistors, the capacitor series asked for), the chosen values' miss of the
// -3 dB point the prototype puts the design at, and, where `resistance_given`,
// an impedance level the capacitors' floor overrode. Throws DataFault for a
// missing or damaged table.
// The op-amp warnings of a design on the cascade with the given op-amp: its
// supply, its GBW and its slew rate against what the chosen values need.
void add_cascade_opamp_warnings(const Cascade& cascade, const GivenOpAmp& opamp,
                                std::vector<DesignWarning>& warnings);

// The stage warnings (checks/stage_warnings.h) of a design on the cascade,
// each pair's Q sensitivity from its topology's formulas.
void add_cascade_stage_warnings(const Cascade& cascade, std::vector<DesignWarning>& warnings);

std::vector<DesignWarning> cascade_design_warnings(const DesignOutcome& outcome,
                                                   const std::filesystem::path& data_directory,
                                                   bool resistance_given);

// The shape of a response's figures the warnings read: its dip, the ripple
// it shows against `asked_ripple_db`.
ResponseShape response_shape(const Figures& figures, std::optional<double> asked_ripple_db);
ResponseShape response_shape(const CascadeFigures& figures, FilterType type,
                             std::optional<double> asked_ripple_db);

// One line "Warning: TEXT" each.
void write_warning_lines(const std::vector<DesignWarning>& warnings, std::ostream& out);
// [{"code", "part" (null for the whole design), "text"}, ...]
nlohmann::ordered_json warnings_json(const std::vector<DesignWarning>& warnings);

}  // namespace zeld
