// The response written as a picture file: magnitude and phase panels over a
// logarithmic frequency axis, drawn by the plot module (PLplot through its
// Cairo driver), which is loaded only when a file is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "plot/response_plot.h"

namespace zeld {

enum class PlotFileFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension (.png, .svg or .pdf, in
// any case); nothing for any other.
std::optional<PlotFileFormat> plot_file_format(const std::filesystem::path& path);

// The page: pixels for a PNG, points for an SVG or a PDF.
struct PlotFileSize {
  int width = 1200;
  int height = 800;
};

// The file could not be written: an unknown extension, a page too small or
// too large, the module missing, or the file itself refused.
struct PlotFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kSmallestPlotPage = 200;
inline constexpr int kLargestPlotPage = 10000;

// Writes the plot to `path`, replacing the file only once the new one is
// complete. Throws PlotError for a model that cannot be drawn and
// PlotFileError as above. PLplot keeps state of its own: write one file at
// a time.
void write_plot_file(const ResponsePlot& plot, const std::filesystem::path& path,
                     PlotFileSize size = {});

// The plot as a picture for a terminal, drawn by the same module: magnitude
// and phase on the PC screen's black page, `width` x `height` pixels row by
// row as 0xRRGGBB, each a colour of the VGA palette. Throws PlotError for a
// model that cannot be drawn and PlotFileError (the size outside
// kSmallestPlotPage..kLargestPlotPage, the module missing or PLplot failing).
std::vector<std::uint32_t> draw_plot_picture(const ResponsePlot& plot, int width, int height);

}  // namespace zeld
