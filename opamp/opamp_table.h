// The op-amps a design may be checked against: a table of parts with their
// typical datasheet figures, shipped as opamps.tsv beside the standard-value
// tables, or one of the user's own in the same form.
//
// The table is text, one part a line, its fields separated by tabs:
//   name  gbw_hz  a0  slew_v_per_us  supply_min_v  supply_max_v  headroom_v
//   cm_headroom_v  noise_nv  noise_fa  channels  source
// (a table of the first six and source still reads).
// '#' starts a comment line and blank lines are skipped; the first other line
// is that header, exactly. Names are matched without regard to case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zeld {

inline constexpr std::string_view kOpAmpTableName = "opamps.tsv";
// The headroom taken where a part's is not known: a bipolar output's.
inline constexpr double kUnknownHeadroomV = 1.5;

struct OpAmpPart {
  std::string name;
  double gbw_hz = 0;         // gain-bandwidth product
  double a0 = 0;             // open-loop DC gain, V/V
  double slew_v_per_us = 0;  // slew rate
  double supply_min_v = 0;   // total supply, Vcc - Vee
  double supply_max_v = 0;
  // How near each rail the output swings, and the input's common-mode range
  // (below 0: beyond the rails); a table without them: a bipolar part's.
  double headroom_v = kUnknownHeadroomV;
  double cm_headroom_v = kUnknownHeadroomV;
  double noise_nv = 0;  // input voltage noise density at 1 kHz, nV/sqrt(Hz); 0 not known
  double noise_fa = 0;  // input current noise density, fA/sqrt(Hz); 0 not known
  int channels = 1;     // op-amps in one package
  std::string source;   // where the figures come from
};

// The parts of a table's text; `file` names it in the faults. Throws
// DataFault "FILE:LINE: what is wrong" for a missing or different header, a
// line without its fields, a figure out of its column's range, a supply
// range that does not ascend, a headroom that leaves no swing on the greatest
// supply or a name given twice; and
// "FILE: no op-amps" for a table without parts.
std::vector<OpAmpPart> parse_opamp_table(std::string_view text, const std::string& file);

// Reads and parses the table at `path`. Throws DataFault for a file that is
// missing, not a regular file, larger than 1 MiB or unreadable, and as
// parse_opamp_table() does. The table read last is kept and given again
// while its file stays the same (device, inode, size and modification time):
// a batch reads it once.
std::vector<OpAmpPart> read_opamp_table(const std::filesystem::path& path);
// The same, always read anew.
std::vector<OpAmpPart> read_opamp_table_file(const std::filesystem::path& path);

// The part of that name, case aside; nullptr when the table has none.
const OpAmpPart* find_opamp(const std::vector<OpAmpPart>& table, std::string_view name);

}  // namespace zeld
