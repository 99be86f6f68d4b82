// The terminal's pixel pictures as the front-end and the response plot reach
// them: through the picture module, opened at the first question that needs
// it (the plot asks only on a terminal that shows pixels or does not say), so
// that the text screens, the character pictures and the character plot load
// neither libchafa nor libpng.
#pragma once

#include <optional>
#include <string>

#include "image/screen_image.h"
#include "modules/module.h"
#include "terminal/picture_encoders.h"
#include "terminal/pixel_protocol.h"

namespace zeld {

class PictureModule {
 public:
  // The pixel protocol the terminal database lists for the terminal the
  // environment describes; nothing when it lists none or the module is
  // missing.
  std::optional<PixelProtocol> listed_protocol(char** environment);
  // The encoders for `protocol`; nothing when the module is missing. They
  // hold the module's code: this object must outlive them.
  std::optional<PictureEncoders> encoders(PixelProtocol protocol);
  // A picture of any size as the protocol's sequences, drawn from the
  // cursor; nothing when the module is missing.
  std::optional<std::string> encode_image(const RgbImage& image, PixelProtocol protocol);
  // Why the module could not be opened; empty while it could, or was not
  // needed.
  const std::string& failure() const { return failure_; }

 private:
  // Opens the module the first time; false when it cannot be had.
  bool open();
  std::optional<Module> module_;
  std::string failure_;
};

}  // namespace zeld
