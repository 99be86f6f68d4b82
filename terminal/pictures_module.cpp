// zeld-pictures.so: the terminal's pixel pictures, with libchafa's terminal
// database and libpng, for the terminal front-end to open only once a
// graphics screen needs pixels, and for the response plot on a terminal that
// shows pixels or does not say.
#include "modules/entry_points.h"
#include "modules/module.h"
#include "terminal/picture_encoders.h"
#include "terminal/pixel_picture.h"

ZELD_MODULE_ENTRY bool zeld_listed_pixel_protocol(char** environment, zeld::PixelProtocol& listed) {
  const std::optional<zeld::PixelProtocol> found = zeld::detect_pixel_protocol(environment);
  if (found) listed = *found;
  return found.has_value();
}

ZELD_MODULE_ENTRY void zeld_picture_encoders(zeld::PixelProtocol protocol,
                                             zeld::PictureEncoders& encoders) {
  encoders = zeld::picture_encoders(protocol);
}

ZELD_MODULE_ENTRY void zeld_encode_image(const zeld::RgbImage& image, zeld::PixelProtocol protocol,
                                         std::string& bytes) {
  bytes = protocol == zeld::PixelProtocol::Kitty ? zeld::kitty_image(image, 0, 0)
                                                 : zeld::sixel_image(image);
}
