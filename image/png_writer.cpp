#include "image/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "image/png_common.h"

namespace zeld {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error png_failure(const char* action, const std::filesystem::path& file,
                               const std::string& reason) {
  return std::runtime_error(std::string("cannot ") + action + " PNG file " + file.string() + ": " +
                            reason);
}

// Everything that touches libpng between setjmp and the end: no object with a
// destructor is created in here.
bool encode(png_structp png, png_infop info, std::FILE* out, const png_color* palette,
            png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, kCanvasWidth, kCanvasHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

void write_png(const GraphicsCanvas& canvas, const std::filesystem::path& file) {
  FileHandle out(std::fopen(file.c_str(), "wb"));
  if (!out) throw png_failure("write", file, std::strerror(errno));
  write_png(canvas, out.get(), file);
  if (std::fclose(out.release()) != 0) throw png_failure("write", file, std::strerror(errno));
}

void write_png(const GraphicsCanvas& canvas, std::FILE* out, const std::filesystem::path& file) {
  PngErrors errors;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (png == nullptr) throw png_failure("write", file, "libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw png_failure("write", file, "libpng could not start");
  }
  const auto palette = vga_png_palette();
  std::vector<png_bytep> rows(kCanvasHeight);
  // libpng takes non-const row pointers but only reads them when writing.
  auto* first = const_cast<png_bytep>(canvas.pixels().data());
  for (int y = 0; y < kCanvasHeight; ++y) rows[y] = first + y * kCanvasWidth;
  const bool written = encode(png, info, out, palette.data(), rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw png_failure("write", file, errors.message);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw png_failure("write", file, std::strerror(errno));
  }
}

namespace {

// Reads the header, then the image as one palette index per byte. The
// picture's buffers belong to the caller, so a libpng error jumps over no
// object with a destructor.
bool decode(png_structp png, png_infop info, std::FILE* in, PalettePicture& picture,
            std::vector<png_bytep>& rows, std::string& problem) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, in);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    problem = "not a palette picture";
    return false;
  }
  png_set_packing(png);
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  picture.palette.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    picture.palette[i] = (std::uint32_t{colours[i].red} << 16) |
                         (std::uint32_t{colours[i].green} << 8) | colours[i].blue;
  }
  picture.indices.resize(static_cast<std::size_t>(picture.width) * picture.height);
  rows.resize(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) rows[y] = picture.indices.data() + y * picture.width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

PalettePicture read_palette_png(const std::filesystem::path& file) {
  FileHandle in(std::fopen(file.c_str(), "rb"));
  if (!in) throw png_failure("read", file, std::strerror(errno));
  PngErrors errors;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (png == nullptr) throw png_failure("read", file, "libpng could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw png_failure("read", file, "libpng could not start");
  }
  PalettePicture picture;
  std::vector<png_bytep> rows;
  std::string problem;
  const bool read = decode(png, info, in.get(), picture, rows, problem);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) throw png_failure("read", file, problem.empty() ? errors.message : problem);
  return picture;
}

}  // namespace zeld
