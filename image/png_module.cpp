// zeld-png.so: the PNG writer, with libpng, for `zeld design --png`.
#include "image/png_writer.h"
#include "modules/entry_points.h"
#include "modules/module.h"

ZELD_MODULE_ENTRY bool zeld_write_png(const zeld::GraphicsCanvas& canvas, const char* file,
                                      std::string& failure) {
  try {
    zeld::write_png(canvas, file);
    return true;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  return false;
}
