#include "terminal/pixel_picture.h"

#include <chafa.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace zeld {
namespace {

struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
using TermInfo = std::unique_ptr<ChafaTermInfo, TermInfoDeleter>;

// The terminal's sequences as chafa knows them, completed from chafa's
// fallback set when the user forces a protocol the database does not list.
TermInfo terminal_info(char** environment) {
  ChafaTermDb* db = chafa_term_db_get_default();
  TermInfo info(chafa_term_db_detect(db, environment));
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(info.get(), fallback);
  chafa_term_info_unref(fallback);
  return info;
}

std::vector<guint8> rgba_bytes(const RgbImage& image) {
  std::vector<guint8> bytes;
  bytes.reserve(image.pixels.size() * 4);
  for (std::uint32_t pixel : image.pixels) {
    bytes.push_back(static_cast<guint8>(pixel >> 16));
    bytes.push_back(static_cast<guint8>(pixel >> 8));
    bytes.push_back(static_cast<guint8>(pixel));
    bytes.push_back(0xFF);
  }
  return bytes;
}

}  // namespace

std::optional<PixelProtocol> detect_pixel_protocol(char** environment) {
  ChafaTermDb* db = chafa_term_db_get_default();
  const TermInfo info(chafa_term_db_detect(db, environment));
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    return PixelProtocol::Kitty;
  }
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    return PixelProtocol::Sixel;
  }
  return std::nullopt;
}

PictureRequest parse_picture_request(std::string_view value) {
  if (value == "cells") return PictureRequest::Cells;
  if (value == "pixels") return PictureRequest::Pixels;
  if (value == "kitty") return PictureRequest::Kitty;
  if (value == "sixel") return PictureRequest::Sixel;
  return PictureRequest::Detect;
}

std::optional<PixelProtocol> choose_pixel_protocol(PictureRequest request,
                                                   std::optional<PixelProtocol> detected) {
  switch (request) {
    case PictureRequest::Detect:
      return detected;
    case PictureRequest::Cells:
      return std::nullopt;
    case PictureRequest::Pixels:
      return detected.value_or(PixelProtocol::Sixel);
    case PictureRequest::Kitty:
      return PixelProtocol::Kitty;
    case PictureRequest::Sixel:
      return PixelProtocol::Sixel;
  }
  return std::nullopt;
}

std::string encode_pixel_picture(const RgbImage& image, PixelProtocol protocol, int columns,
                                 int rows) {
  const TermInfo info = terminal_info(environ);
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(
      config, protocol == PixelProtocol::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  // Cells of the picture's own size: chafa then keeps every pixel as it is.
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_cell_geometry(config, image.width / columns, image.height / rows);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  const std::vector<guint8> pixels = rgba_bytes(image);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.data(), image.width,
                               image.height, image.width * 4);
  GString* printed = chafa_canvas_print(canvas, info.get());
  std::string sequence(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return sequence;
}

}  // namespace zeld
