// The designs of an interactive session, kept for the summary the program
// writes to standard output when the user quits: each design's value report
// as `zeld design` prints it and the -3 dB frequency its chosen parts reach.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "design/design_sheet.h"

namespace zeld {

struct KeptDesign {
  FilterOrder order = FilterOrder::First;
  PassState state;  // as the design step left it, before the report rescaled it
};

// The value report's rows of the design, as `zeld design` writes them.
std::vector<std::string> value_report_rows(const KeptDesign& design);

// "  Achieved -3 dB frequency 950.968 Hz (-4.90 %)": the chosen parts with
// an ideal op-amp, and the deviation from the requested cutoff.
std::string achieved_cutoff_line(const KeptDesign& design);

// Each design's report rows, then its achieved cutoff line; a blank line
// between two designs. Nothing for no design.
void write_session_summary(const std::vector<KeptDesign>& designs, std::ostream& out);

}  // namespace zeld
