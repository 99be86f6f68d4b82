// A double as printf's "%.10g" writes it in the C locale, without printf.
#pragma once

namespace zeld {

// Room for any value: a sign, ten digits, a point, "e-308" and spare.
inline constexpr int kTenDigitTextLength = 24;

// Writes `value` from `first` on, at most kTenDigitTextLength characters, and
// returns the end. The text is that of "%.10g": ten significant digits
// rounded from the exact binary value, fixed from 1e-4 up to below 1e10 and
// with an exponent of at least two digits otherwise, trailing zeros dropped.
char* write_ten_digits(char* first, double value);

}  // namespace zeld
