#include "terminal/terminal_colours.h"

#include <array>

#include "graphics/palette.h"

namespace zeld {
namespace {

// The terminal's own colour number for each PC colour 0..7: the PC orders
// blue before red, the terminal red before blue.
constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr int red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
constexpr int green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
constexpr int blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

constexpr std::uint32_t extended_colour_rgb(int index) {
  if (index >= 232) {
    const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return level << 16 | level << 8 | level;
  }
  const int cube = index - 16;
  return static_cast<std::uint32_t>(kCubeLevels[cube / 36]) << 16 |
         static_cast<std::uint32_t>(kCubeLevels[cube / 6 % 6]) << 8 |
         static_cast<std::uint32_t>(kCubeLevels[cube % 6]);
}

constexpr int distance(std::uint32_t a, std::uint32_t b) {
  const int dr = red(a) - red(b);
  const int dg = green(a) - green(b);
  const int db = blue(a) - blue(b);
  return dr * dr + dg * dg + db * db;
}

constexpr int nearest_index(std::uint32_t rgb) {
  int best = 16;
  for (int index = 16; index < 256; ++index) {
    if (distance(rgb, extended_colour_rgb(index)) < distance(rgb, extended_colour_rgb(best))) {
      best = index;
    }
  }
  return best;
}

// The nearest extended colour of each PC colour, found once by the compiler:
// the search runs on every cell otherwise.
constexpr std::array<int, 16> kExtendedPalette = [] {
  std::array<int, 16> indices{};
  for (std::size_t colour = 0; colour < indices.size(); ++colour) {
    indices[colour] = nearest_index(kVgaPalette[colour]);
  }
  return indices;
}();

std::string colour_parameter(int colour, bool background, ColourForm form) {
  const std::uint32_t rgb = kVgaPalette[colour & 15];
  const bool bright = colour >= 8;
  const int ansi = kAnsiOrder[colour & 7];
  switch (form) {
    case ColourForm::TrueColour:
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(red(rgb)) + ';' +
             std::to_string(green(rgb)) + ';' + std::to_string(blue(rgb));
    case ColourForm::Extended:
      return std::string(background ? "48;5;" : "38;5;") +
             std::to_string(kExtendedPalette[colour & 15]);
    case ColourForm::Basic16:
      return std::to_string((background ? 40 : 30) + (bright ? 60 : 0) + ansi);
    case ColourForm::Basic8:
      if (background) return std::to_string(40 + ansi);
      return (bright ? "1;" : "") + std::to_string(30 + ansi);
    case ColourForm::None:
      break;
  }
  return {};
}

}  // namespace

ColourForm choose_colour_form(std::string_view colorterm, int terminfo_colours, bool terminfo_rgb) {
  if (colorterm == "truecolor" || colorterm == "24bit" || terminfo_rgb ||
      terminfo_colours >= (1 << 24)) {
    return ColourForm::TrueColour;
  }
  if (terminfo_colours >= 256) return ColourForm::Extended;
  if (terminfo_colours >= 16) return ColourForm::Basic16;
  if (terminfo_colours >= 8) return ColourForm::Basic8;
  return ColourForm::None;
}

int nearest_extended_colour(std::uint32_t rgb) {
  return nearest_index(rgb);
}

std::string colour_sgr(int foreground, int background, ColourForm form) {
  if (form == ColourForm::None) return "\x1b[0m";
  return "\x1b[0;" + colour_parameter(foreground, false, form) + ';' +
         colour_parameter(background, true, form) + 'm';
}

std::string colour_change(std::optional<int> from_foreground, std::optional<int> from_background,
                          std::optional<int> foreground, int background, ColourForm form) {
  const bool known = from_foreground.has_value() || from_background.has_value();
  if (form == ColourForm::None) return known ? std::string() : std::string("\x1b[0m");
  const bool new_foreground = foreground.has_value() && foreground != from_foreground;
  const bool new_background = background != from_background;
  if (!new_foreground && !new_background) return {};
  // Bright colours of the 8-colour form ride on bold, which only a reset
  // takes back: that form is always written whole.
  if (form == ColourForm::Basic8 || !known) {
    return colour_sgr(foreground.value_or(from_foreground.value_or(7)), background, form);
  }
  std::string parameters;
  if (new_foreground) parameters = colour_parameter(*foreground, false, form);
  if (new_background) {
    if (!parameters.empty()) parameters += ';';
    parameters += colour_parameter(background, true, form);
  }
  return "\x1b[" + parameters + 'm';
}

}  // namespace zeld
