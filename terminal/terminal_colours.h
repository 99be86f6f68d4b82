// How the sixteen PC colours are written to a terminal: as exact 24-bit
// colours where the terminal takes them, else as the nearest colours of the
// 256-colour cube and grey ramp (indices 16..255, which a colour theme does
// not repaint), and only as a last resort as the terminal's own 16 colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeld {

enum class ColourForm {
  TrueColour,  // SGR 38;2;r;g;b
  Extended,    // SGR 38;5;n with n in 16..255
  Basic16,     // SGR 30..37, 90..97, 40..47, 100..107
  Basic8,      // SGR 30..37 (bright as bold), 40..47
  None,        // a monochrome terminal: no colour at all
};

// Picks the colour form from what the environment and terminfo say:
// COLORTERM "truecolor" or "24bit", or terminfo's RGB/Tc flag or a colour
// count of 2^24, give 24-bit colour; 256 colours or more the extended form;
// 16 or 8 the basic forms; fewer none.
ColourForm choose_colour_form(std::string_view colorterm, int terminfo_colours, bool terminfo_rgb);

// The index of 16..255 in the xterm 256-colour table nearest to 0xRRGGBB.
int nearest_extended_colour(std::uint32_t rgb);

// The SGR sequence that sets foreground and background to these palette
// indices (0..15), starting from the terminal's default rendition.
std::string colour_sgr(int foreground, int background, ColourForm form);

// The shortest SGR sequence that changes the terminal's colours from what
// they are (nothing: not known) to `foreground` (nothing: any, as for a
// blank) and `background`; empty when nothing needs to change. Only the
// colour that changes is written; the default rendition is restored first
// only when nothing is known.
std::string colour_change(std::optional<int> from_foreground, std::optional<int> from_background,
                          std::optional<int> foreground, int background, ColourForm form);

}  // namespace zeld
