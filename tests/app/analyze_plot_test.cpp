// `zeld analyze --plot`, `--plot-file` and `--plot-size`: the plot after the
// report where the response puts it, the page of the file, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/analyze_command.h"
#include "design/table_fixture.h"

namespace zeld {
namespace {

using testing::ScratchDirectory;

struct Result {
  int status;
  std::string out;
  std::string err;
};

AnalyzeRequest request_for(int order, const std::string& cutoff) {
  AnalyzeRequest request;
  request.design.order = order;
  request.design.cutoff = cutoff;
  request.design.tolerance = "5";
  request.design.data_directory = std::filesystem::path(ZELD_BUILD_DIR) / "share/zeld";
  return request;
}

Result analyze(const AnalyzeRequest& request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_analyze_command(request, out, err);
  return {status, out.str(), err.str()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalyzePlot, DrawsTheResponseAfterTheReportInTheOutputsWidth) {
  // Standard output is no terminal here: the width comes from COLUMNS, the
  // characters are ASCII in the tests' C locale.
  ::setenv("COLUMNS", "72", 1);
  AnalyzeRequest request = request_for(3, "1000");
  request.plot = true;
  const Result plotted = analyze(request);
  ASSERT_EQ(plotted.status, 0) << plotted.err;
  request.plot = false;
  const std::string report = analyze(request).out;  // in the same width
  ::unsetenv("COLUMNS");
  ASSERT_EQ(plotted.out.substr(0, report.size()), report);

  const auto lines = lines_of(plotted.out.substr(report.size()));
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines.front(), "");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 72u) << line;
  // The chosen parts of this design reach -3 dB at 550 Hz, far below the
  // 1 kHz asked for: the marker lies there on the axis of 10 Hz to 100 kHz.
  EXPECT_NE(lines.back().find("-3 dB at 550 Hz"), std::string::npos) << lines.back();
  const std::string& labels = lines[lines.size() - 2];
  for (const char* label : {"10 Hz", "100 Hz", "1 kHz", "10 kHz", "100 kHz"}) {
    EXPECT_NE(labels.find(label), std::string::npos) << label;
  }
  const std::string& axis = lines[lines.size() - 3];
  const auto marker = axis.find('^');
  ASSERT_NE(marker, std::string::npos) << axis;
  std::vector<double> ticks;
  for (std::size_t i = axis.find("++") + 1; i < axis.size(); ++i) {
    if (axis[i] == '+') ticks.push_back(static_cast<double>(i));
  }
  ASSERT_EQ(ticks.size(), 5u) << axis;
  const double expected = ticks[0] + (ticks[4] - ticks[0]) * std::log10(550.0 / 10) / 4;
  EXPECT_NEAR(static_cast<double>(marker), expected, 1.0) << axis;
  // The -3 dB level runs along the row under the 0 dB label.
  EXPECT_EQ(lines[1].substr(0, 4), "   0") << lines[1];
  EXPECT_NE(lines[2].find("-----"), std::string::npos) << lines[2];
}

// The width and the height of a PNG file, from its header.
std::pair<int, int> png_size(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header(24, '\0');
  in.read(header.data(), 24);
  auto word = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
      value = value << 8 | static_cast<unsigned char>(header[i]);
    return value;
  };
  EXPECT_EQ(header.substr(1, 3), "PNG");
  return {word(16), word(20)};
}

TEST(AnalyzePlot, WritesThePlotFileOnThePageAskedForBesideTheReport) {
  if (!ZELD_WITH_PLOT_FILES) GTEST_SKIP() << "built without the plot-file module";
  const ScratchDirectory directory;
  AnalyzeRequest request = request_for(2, "1000");
  request.plot_file = directory.path() / "response.png";
  request.spread = 500;
  const Result standard = analyze(request);
  ASSERT_EQ(standard.status, 0) << standard.err;
  EXPECT_EQ(png_size(*request.plot_file), std::make_pair(1200, 800));
  EXPECT_EQ(standard.out.find('^'), std::string::npos);  // no plot on standard output

  request.plot_size = "600x400";
  request.plot_file = directory.path() / "small.svg";
  ASSERT_EQ(analyze(request).status, 0);
  std::ifstream svg(*request.plot_file);
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("width=\"600pt\""), std::string::npos);
  EXPECT_NE(text.find("</svg>"), std::string::npos);
}

TEST(AnalyzePlot, RefusesPlotsThatCannotGoWhereAsked) {
  struct Case {
    const char* what;
    void (*set)(AnalyzeRequest&);
    const char* message;
  };
  const Case cases[] = {
      {"--plot with --json", [](AnalyzeRequest& r) { r.plot = r.design.json = true; },
       "--plot and --json cannot both write to standard output"},
      {"--plot with --sweep",
       [](AnalyzeRequest& r) {
         r.plot = true;
         r.sweep = "";
       },
       "--plot and --sweep cannot both write to standard output"},
      {"an unknown picture", [](AnalyzeRequest& r) { r.plot_file = "response.gif"; },
       "--plot-file takes a file name ending in .png, .svg or .pdf, not \"response.gif\""},
      {"a page too small",
       [](AnalyzeRequest& r) {
         r.plot_file = "response.png";
         r.plot_size = "600x150";
       },
       "--plot-size takes WIDTHxHEIGHT, each a whole 200 to 10000, not \"600x150\""},
      {"a page without a file", [](AnalyzeRequest& r) { r.plot_size = "600x400"; },
       "--plot-size is the page of --plot-file, which is missing"},
  };
  for (const Case& c : cases) {
    AnalyzeRequest request = request_for(2, "1000");
    c.set(request);
    const Result result = analyze(request);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.err, std::string("zeld: ") + c.message + "\n") << c.what;
    EXPECT_EQ(result.out, "") << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists("response.png"));
}

}  // namespace
}  // namespace zeld

// Under the leak checker: fontconfig, which Cairo's text opens, keeps its
// configuration and font lists to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
