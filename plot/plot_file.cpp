#include "plot/plot_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "modules/module.h"
#include "plot/plot_file_entry.h"

namespace zeld {

std::optional<PlotFileFormat> plot_file_format(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (extension == ".png") return PlotFileFormat::Png;
  if (extension == ".svg") return PlotFileFormat::Svg;
  if (extension == ".pdf") return PlotFileFormat::Pdf;
  return std::nullopt;
}

void write_plot_file(const ResponsePlot& plot, const std::filesystem::path& path,
                     PlotFileSize size) {
  check_plot(plot);
  const auto format = plot_file_format(path);
  if (!format) {
    throw PlotFileError(path.string() + ": a plot file must end in .png, .svg or .pdf");
  }
  auto in_range = [](int length) {
    return length >= kSmallestPlotPage && length <= kLargestPlotPage;
  };
  if (!in_range(size.width) || !in_range(size.height)) {
    throw PlotFileError("a plot page must be " + std::to_string(kSmallestPlotPage) + " to " +
                        std::to_string(kLargestPlotPage) + " wide and high");
  }
  Module module = [] {
    try {
      return Module::open("plot");
    } catch (const ModuleMissing& missing) {
      throw PlotFileError(std::string("plot files are not available: ") + missing.what());
    }
  }();
  auto* write = module.function<decltype(zeld_write_plot_file)>(kPlotFileEntry);
  std::array<char, 512> message{};
  if (write(&plot, path.c_str(), static_cast<int>(*format), size.width, size.height, message.data(),
            message.size()) != 0) {
    throw PlotFileError(path.string() + ": " + message.data());
  }
}

}  // namespace zeld
