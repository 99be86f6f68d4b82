// Any input to `zeld design --batch`: the run ends with status 0, 1 or 2,
// answers every line with one line that is a JSON object, and never aborts,
// whatever the bytes, numbers, nesting or types of the members. Pictures
// asked for land in a scratch directory of its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/design_batch.h"
#include "files/data_directory.h"
#include "fuzz_check.h"

using zeld::fuzzing::check;

namespace {

const std::filesystem::path& scratch_directory() {
  static const std::filesystem::path path = [] {
    const auto directory = std::filesystem::temp_directory_path() /
                           ("zeld-design-batch-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    static std::filesystem::path made;
    made = directory;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return directory;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Files named with a path would land outside the scratch directory; the
  // work of a spread or a plot is not the batch's to fuzz.
  if (input.find('/') != std::string::npos) return 0;
  // In the scratch directory for the run alone: libFuzzer reads its corpus
  // by the names it was given, relative to where it started.
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(scratch_directory());
  static const std::filesystem::path tables = zeld::default_data_directory();
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = zeld::run_design_batch(in, out, err, tables);
  check(status == 0 || status == 2, "status " + std::to_string(status));
  std::size_t lines = 0;
  for (std::size_t at = 0; at < input.size(); ++lines) {
    const auto end = input.find('\n', at);
    at = end == std::string::npos ? input.size() : end + 1;
  }
  std::istringstream answers(out.str());
  std::size_t answered = 0;
  for (std::string answer; std::getline(answers, answer); ++answered) {
    check(nlohmann::json::accept(answer), "an answer that is no JSON: " + answer);
  }
  check(answered == lines,
        std::to_string(answered) + " answers to " + std::to_string(lines) + " lines");
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_directory(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  std::filesystem::current_path(started);
  return 0;
}
