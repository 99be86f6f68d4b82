// How the report writes a single-precision number.
#pragma once

#include <string>

#include "console/console.h"

namespace zeld {

// Sign position, up to seven significant digits in fixed or exponent form,
// one trailing blank.
std::string format_single(float value);
// Prints format_single(value) at the cursor without ending the line, after a
// line end when it does not fit the rest of the line.
void print_number(Console& console, float value);

}  // namespace zeld
