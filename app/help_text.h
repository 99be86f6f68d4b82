// The help of the command line, wrapped to the width it is read in.
#pragma once

#include <string>
#include <string_view>

namespace zeld {

// The columns help is wrapped to: $COLUMNS where it is a number from 20 up,
// else the terminal's width where standard output is one, else 80.
int help_width(bool output_is_terminal);

// `text` with every line wider than `width` characters broken at blanks: an
// option's description carries on under its own first word, any other line
// under its own indentation. A word wider than the rest of the line stays
// whole.
std::string wrapped_help(std::string_view text, int width);

}  // namespace zeld
