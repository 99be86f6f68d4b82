// The one entry point of the plot module, shared by the module and the
// program that opens it.
#pragma once

#include <cstddef>

#include "plot/response_plot.h"

// Draws `plot` (already checked) into a new file at `path` in the format
// (0 PNG, 1 SVG, 2 PDF) on a page of width x height. Returns 0 when done;
// otherwise writes a reason of at most `message_size` bytes to `message`.
extern "C" int zeld_write_plot_file(const zeld::ResponsePlot* plot, const char* path, int format,
                                    int width, int height, char* message, std::size_t message_size);

inline constexpr const char* kPlotFileEntry = "zeld_write_plot_file";
