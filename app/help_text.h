// The help of the command line and the program's own sentences, wrapped to
// the width they are read in.
#pragma once

#include <string>
#include <string_view>

namespace zeld {

// The columns help is wrapped to: $COLUMNS where it is a number from 20 up,
// else the terminal's width where standard output is one, else 80.
int help_width(bool output_is_terminal);

// The columns the program's own sentences are wrapped to: $COLUMNS, or the
// terminal's width where standard output is one; 0, no wrapping, for a pipe
// or a file without $COLUMNS, which a script reads line by line.
int output_width();

// A blank wrapped_sentence() never breaks at ("1000 Hz", "-3 dB").
inline constexpr char kUnbreakable = '\x1f';

// One sentence of the program after `head` (kept as it is, "Warning: ") as
// lines of at most `width` characters (0: one line), broken at blanks, each
// line after the first indented by `hang` blanks; each line ends with a line
// end.
std::string wrapped_sentence(std::string_view head, std::string_view text, int width,
                             std::size_t hang);

// `text` with every line wider than `width` characters broken at blanks: an
// option's description carries on under its own first word, any other line
// under its own indentation. A word wider than the rest of the line stays
// whole.
std::string wrapped_help(std::string_view text, int width);

}  // namespace zeld
