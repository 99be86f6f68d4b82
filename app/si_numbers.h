// Numbers on the command line as engineers write them: an SI prefix and the
// quantity's unit after the number, with or without a blank between
// ("10k", "1.5kHz", "2.2 kHz", "100n", "1M", "4k7", "4R7"). The options that
// take a frequency, a resistance or a capacitance rewrite such a value into
// plain digits before anything reads it, and refuse a value with anything
// else trailing its number. The interactive prompts read as they always did.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeld {

enum class Quantity { Frequency, Resistance, Capacitance };

// The value of `text`: a decimal number (sign, digits, point, exponent),
// then optionally a prefix (p, n, u or µ, m, k or K, M, G, T) and the
// quantity's unit (Hz; ohm, ohms, Ω or R; F), any letter case for the
// unit, a blank allowed before the prefix; or a prefix (or R for ohms)
// standing for the point ("4k7", "4R7"). Nothing for any other text.
// `suffixed` says whether a prefix or a unit was there.
std::optional<double> engineering_value(std::string_view text, Quantity quantity, bool* suffixed = nullptr);

// The shortest digits that read back as `value`.
std::string plain_digits(double value);

// What the option's value becomes: a suffixed number as plain digits; a
// plain number as it is. Refuses anything else, the refusal naming what the
// option takes. With `prompt_reading` (--cutoff) a value the parameter prompt
// reads whole ("1 000", "&H3E8") stays as it is too.
CLI::Validator si_transform(Quantity quantity, bool prompt_reading = false);

// The same for the fields (counted from 0) of a value of fields separated by
// colons, such as FROM:TO[:POINTS]; the other fields stay as they are.
CLI::Validator si_fields_transform(Quantity quantity, std::vector<int> fields);

}  // namespace zeld
