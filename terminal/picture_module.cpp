#include "terminal/picture_module.h"

#include "modules/entry_points.h"

namespace zeld {

bool PictureModule::open() {
  if (module_) return true;
  if (!failure_.empty()) return false;
  try {
    Module opened = Module::open("pictures");
    // Every entry point is looked up now, so that a damaged module fails here.
    opened.entry(kListedPixelProtocolEntry);
    opened.entry(kPictureEncodersEntry);
    opened.entry(kEncodeImageEntry);
    module_ = std::move(opened);
  } catch (const ModuleMissing& missing) {
    failure_ = missing.what();
  }
  return module_.has_value();
}

std::optional<PixelProtocol> PictureModule::listed_protocol(char** environment) {
  if (!open()) return std::nullopt;
  PixelProtocol listed{};
  auto* lookup = module_->function<ListedPixelProtocolEntry>(kListedPixelProtocolEntry);
  if (!lookup(environment, listed)) return std::nullopt;
  return listed;
}

std::optional<PictureEncoders> PictureModule::encoders(PixelProtocol protocol) {
  if (!open()) return std::nullopt;
  PictureEncoders made;
  module_->function<PictureEncodersEntry>(kPictureEncodersEntry)(protocol, made);
  return made;
}

std::optional<std::string> PictureModule::encode_image(const RgbImage& image,
                                                       PixelProtocol protocol) {
  if (!open()) return std::nullopt;
  std::string bytes;
  module_->function<EncodeImageEntry>(kEncodeImageEntry)(image, protocol, bytes);
  return bytes;
}

}  // namespace zeld
