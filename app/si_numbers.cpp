#include "app/si_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

namespace zeld {
namespace {

struct Prefix {
  std::string_view text;
  double scale;
};

// Two spellings of micro beside u: the micro sign and the Greek mu.
constexpr Prefix kPrefixes[] = {{"p", 1e-12},        {"n", 1e-9},         {"u", 1e-6},
                                {"\xC2\xB5", 1e-6},  {"\xCE\xBC", 1e-6},  {"m", 1e-3},
                                {"k", 1e3},          {"K", 1e3},          {"M", 1e6},
                                {"G", 1e9},          {"T", 1e12}};

// The units of each quantity, any letter case; the ohm as a word, the Greek
// capital omega, the ohm sign, or R.
std::span<const std::string_view> units_of(Quantity quantity) {
  static constexpr std::string_view kHertz[] = {"hz"};
  static constexpr std::string_view kOhms[] = {"ohms", "ohm", "\xCE\xA9", "\xE2\x84\xA6", "r"};
  static constexpr std::string_view kFarads[] = {"f"};
  switch (quantity) {
    case Quantity::Frequency:
      return kHertz;
    case Quantity::Resistance:
      return kOhms;
    case Quantity::Capacitance:
      return kFarads;
  }
  return {};
}

const char* quantity_words(Quantity quantity) {
  switch (quantity) {
    case Quantity::Frequency:
      return "a frequency in hertz (1500, 1.5k, 1.5 kHz)";
    case Quantity::Resistance:
      return "a resistance in ohms (4700, 4.7k, 4k7)";
    case Quantity::Capacitance:
      return "a capacitance in farads (1e-7, 100n, 0.1 uF)";
  }
  return "";
}

bool starts_with_folded(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char folded = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (folded != word[i]) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the unit `text` starts with, 0 for none.
std::size_t unit_length(std::string_view text, Quantity quantity) {
  for (const std::string_view unit : units_of(quantity)) {
    if (starts_with_folded(text, unit)) return unit.size();
  }
  return 0;
}

std::optional<double> decimal(std::string_view text) {
  std::string copy(text);
  if (!copy.empty() && copy.front() == '+') copy.erase(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  if (error != std::errc() || end != copy.data() + copy.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Whether the parameter prompt reads all of `text` as its number: blanks
// anywhere, a sign, digits with a point, an exponent by E or D; or & and a
// radix's digits.
bool prompt_reads_whole(std::string_view text) {
  std::string t;
  for (const char c : text) {
    if (c != ' ' && c != '\t') t += c;
  }
  if (t.empty()) return true;  // the prompt's own refusal
  if (t.front() == '&') {
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (!std::isalnum(static_cast<unsigned char>(t[i]))) return false;
    }
    return t.size() > 1;
  }
  std::size_t pos = 0;
  if (t[pos] == '+' || t[pos] == '-') ++pos;
  bool digits = false;
  while (pos < t.size() && is_digit(t[pos])) digits = ++pos > 0;
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    while (pos < t.size() && is_digit(t[pos])) digits = ++pos > 0;
  }
  if (!digits) return false;
  if (pos < t.size() && std::strchr("EeDd", t[pos]) != nullptr) {
    ++pos;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
    const std::size_t exponent = pos;
    while (pos < t.size() && is_digit(t[pos])) ++pos;
    if (pos == exponent) return false;
  }
  return pos == t.size();
}

}  // namespace

std::optional<double> engineering_value(std::string_view text, Quantity quantity, bool* suffixed) {
  text = trimmed(text);
  if (suffixed) *suffixed = false;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t whole_start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  const std::size_t whole_end = pos;
  bool plain_point = false;
  if (pos < text.size() && text[pos] == '.') {
    plain_point = true;
    ++pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
  }
  if (pos == whole_start || (plain_point && pos == whole_start + 1)) return std::nullopt;
  if (pos + 1 < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t at = pos + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at > digits) {
      pos = at;
      plain_point = true;  // no prefix stands for the point after an exponent
    }
  }
  const std::string_view number = text.substr(0, pos);
  std::string_view rest = text.substr(pos);
  if (rest.empty()) return decimal(number);
  // A prefix (or R for ohms) in place of the point: 4k7, 4R7.
  if (!plain_point && whole_end > whole_start) {
    std::optional<double> marker_scale;
    std::size_t marker = 0;
    if (quantity == Quantity::Resistance && (rest.front() == 'R' || rest.front() == 'r')) {
      marker_scale = 1;
      marker = 1;
    } else {
      for (const Prefix& prefix : kPrefixes) {
        if (!rest.starts_with(prefix.text)) continue;
        marker_scale = prefix.scale;
        marker = prefix.text.size();
        break;
      }
    }
    std::size_t at = marker;
    while (marker_scale && at < rest.size() && is_digit(rest[at])) ++at;
    const std::string_view tail = rest.substr(at);
    if (marker_scale && at > marker &&
        (tail.empty() || unit_length(tail, quantity) == tail.size())) {
      const auto value =
          decimal(std::string(number) + "." + std::string(rest.substr(marker, at - marker)));
      if (!value) return std::nullopt;
      if (suffixed) *suffixed = true;
      return *value * *marker_scale;
    }
  }
  rest = trimmed(rest);
  double scale = 1;
  bool any = false;
  for (const Prefix& prefix : kPrefixes) {
    // A unit that begins like a prefix is the unit: "F" alone, not a prefix.
    if (rest.starts_with(prefix.text) && unit_length(rest, quantity) != rest.size()) {
      scale = prefix.scale;
      rest.remove_prefix(prefix.text.size());
      any = true;
      break;
    }
  }
  if (!rest.empty()) {
    if (unit_length(rest, quantity) != rest.size()) return std::nullopt;
    any = true;
  }
  if (!any) return std::nullopt;
  const auto value = decimal(number);
  if (!value) return std::nullopt;
  if (suffixed) *suffixed = true;
  return *value * scale;
}

std::string plain_digits(double value) {
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

namespace {

// The refusal, or an empty text with `value` rewritten.
std::string rewritten(std::string& value, Quantity quantity, bool prompt_reading) {
  // Nothing to read: the option's own check says what it takes.
  if (trimmed(value).empty()) return "";
  bool suffixed = false;
  const auto number = engineering_value(value, quantity, &suffixed);
  if (number && suffixed) {
    value = plain_digits(*number);
    return "";
  }
  if (number || (prompt_reading && prompt_reads_whole(value))) return "";
  return std::string("must be ") + quantity_words(quantity) + ", not \"" + value + "\"";
}

}  // namespace

CLI::Validator si_transform(Quantity quantity, bool prompt_reading) {
  return CLI::Validator(
      [quantity, prompt_reading](std::string& value) {
        return rewritten(value, quantity, prompt_reading);
      },
      "");
}

CLI::Validator si_fields_transform(Quantity quantity, std::vector<int> fields) {
  return CLI::Validator(
      [quantity, fields](std::string& value) {
        std::vector<std::string> parts(1);
        for (const char c : value) {
          if (c == ':') {
            parts.emplace_back();
          } else {
            parts.back() += c;
          }
        }
        for (const int field : fields) {
          if (field >= static_cast<int>(parts.size())) continue;
          std::string& part = parts[static_cast<std::size_t>(field)];
          bool suffixed = false;
          const auto number = engineering_value(part, quantity, &suffixed);
          // Anything else is left for the option's own check to name.
          if (number && suffixed) part = plain_digits(*number);
        }
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? ":" : "") + parts[i];
        value = joined;
        return std::string();
      },
      "");
}

}  // namespace zeld
