// The screen writer's encoders for a pixel protocol: the picture itself and,
// for kitty, whose pictures lie above the text, the characters typed into
// it, drawn from glyph sheets sent with the picture (one sheet for each
// colour printed in it).
#pragma once

#include "terminal/pixel_picture.h"
#include "terminal/terminal_writer.h"

namespace zeld {

struct PictureEncoders {
  ScreenWriter::PixelEncoder picture;
  ScreenWriter::GlyphEncoder glyphs;  // empty: typed characters go as text
};

PictureEncoders picture_encoders(PixelProtocol protocol);

}  // namespace zeld
