// The graphics screen as one pixel picture, for terminals that can show
// pixels: kitty's graphics protocol or sixels, encoded by libchafa.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/screen_image.h"

namespace zeld {

enum class PixelProtocol { Kitty, Sixel };

// The pixel protocol that chafa's terminal database finds for the terminal
// the environment describes (TERM, TERM_PROGRAM and the like); nothing when
// the terminal is known to show neither.
std::optional<PixelProtocol> detect_pixel_protocol(char** environment);

// How the user asked for pictures in ZELD_PICTURES: "cells", "pixels"
// (the detected protocol, else sixels), "kitty" or "sixel"; an empty or
// unknown value leaves the choice to the detection.
enum class PictureRequest { Detect, Cells, Pixels, Kitty, Sixel };
PictureRequest parse_picture_request(std::string_view value);

// The protocol to use, or nothing for the character picture.
std::optional<PixelProtocol> choose_pixel_protocol(PictureRequest request,
                                                   std::optional<PixelProtocol> detected);

// The picture as the protocol's escape sequence, pixel for pixel, to be
// written with the cursor at the top-left corner of the area it covers:
// `columns` x `rows` cells, each an equal share of the picture's pixels.
std::string encode_pixel_picture(const RgbImage& image, PixelProtocol protocol, int columns,
                                 int rows);

// The sequence that removes every kitty picture from the screen.
inline constexpr std::string_view kKittyDeleteImages = "\x1b_Ga=d\x1b\\";

}  // namespace zeld
