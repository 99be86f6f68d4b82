// Typed lines of every kind at the prompt: whatever the keys, an answer stays
// within its 255 characters, is what the answer rules take from the line, and
// the cursor stays on the screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "fuzz_check.h"
#include "scripted_frontend.h"

using zeld::fuzzing::check;

namespace {

// Each Enter ends one typed line: the line as the console kept it, with
// Backspace applied and the characters past the longest answer dropped.
std::string kept_line(const std::string& typed) {
  std::string line;
  for (char ch : typed) {
    if (ch == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (line.size() < zeld::kLongestAnswer) {
      line.push_back(ch);
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string keys(reinterpret_cast<const char*>(data), size);
  zeld::testing::ScriptedFrontend frontend;
  frontend.type(keys);
  zeld::Console console(frontend);
  if (size > 0 && (data[0] & 1)) console.enter_graphics_mode();

  // The lines the console reads, and the answer each yields, in order: a line
  // the rules refuse is asked again.
  std::size_t start = 0;
  try {
    for (;;) {
      const std::string answer = console.read_answer("? ");
      const std::size_t end = keys.find('\n', start);
      check(end != std::string::npos, "an answer without an Enter");
      std::string line = kept_line(keys.substr(start, end - start));
      start = end + 1;
      std::optional<std::string> expected = zeld::answer_from_line(line);
      while (!expected) {
        const std::size_t next = keys.find('\n', start);
        check(next != std::string::npos, "an answer after a refused line without an Enter");
        line = kept_line(keys.substr(start, next - start));
        start = next + 1;
        expected = zeld::answer_from_line(line);
      }
      check(answer == *expected, "the answer differs from what the rules take from its line");
      check(answer.size() <= zeld::kLongestAnswer, "an answer longer than 255 characters");
      check(console.cursor_row() >= 1 && console.cursor_row() <= console.rows(),
            "the cursor left the screen's rows");
      check(console.cursor_column() >= 1 && console.cursor_column() <= zeld::kColumns + 1,
            "the cursor left the screen's columns");
      (void)zeld::text_to_number(answer);
    }
  } catch (const zeld::ProgramEnd&) {
    // The script ran out of keys.
  }
  return 0;
}
