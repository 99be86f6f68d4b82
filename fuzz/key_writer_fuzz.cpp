// Any bytes from the terminal, decoded into keys and typed at the prompt, and
// the screen written back: nothing the terminal sends may ever come out as a
// control. The only escape sequences written are the writer's own: cursor
// placement and moves, colours, clearing and erasing, and the cursor's
// visibility.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "fuzz_check.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_frame.h"
#include "terminal/terminal_writer.h"

using zeld::fuzzing::check;

namespace {

const zeld::TerminalControls kControls{"\x1b[?25l", "\x1b[?25h", ""};

// Length of the writer's own sequence at `at` (ESC [ parameters final), or 0
// when the bytes there are no such sequence.
std::size_t own_sequence(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return 0;
  std::size_t end = at + 2;
  if (end < bytes.size() && bytes[end] == '?') ++end;
  while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
    ++end;
  }
  if (end >= bytes.size()) return 0;
  const std::string_view finals = "HJKXCmhl";
  return finals.find(bytes[end]) == std::string_view::npos ? 0 : end + 1 - at;
}

// The code point of the UTF-8 character at `at` and its length in bytes;
// length 0 when the bytes there are not well-formed UTF-8.
std::pair<char32_t, std::size_t> utf8_character(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || at + length > bytes.size()) return {0, 0};
  char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    ch = (ch << 6) | (next & 0x3F);
  }
  return {ch, length};
}

bool is_control(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// Every byte outside the writer's sequences is printable UTF-8: no C0
// control, no DEL, no C1 control, no malformed sequence. The writer's own
// cursor moves to the start of a row are a carriage return, alone or with a
// line feed.
void check_written(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\r') {
      i += bytes.substr(i, 2) == "\r\n" ? 2 : 1;
      continue;
    }
    if (bytes[i] == '\x1b') {
      const std::size_t length = own_sequence(bytes, i);
      check(length > 0, "an escape sequence that is not the writer's own");
      i += length;
      continue;
    }
    const auto [ch, length] = utf8_character(bytes, i);
    check(length > 0, "malformed UTF-8 written");
    check(!is_control(ch), "a control character written: " + std::to_string(ch));
    i += length;
  }
}

// Hands the console the decoded keys and writes the screen at every wait, as
// the terminal front-end does.
class DecodingFrontend : public zeld::Frontend {
 public:
  DecodingFrontend(std::string_view bytes, bool unicode, bool small, zeld::ColourForm colours)
      : bytes_(bytes), decoder_(unicode), writer_(colours, kControls) {
    settings_.unicode = unicode;
    // A terminal too small for the screen shows the request to enlarge it.
    settings_.terminal_columns = small ? zeld::kColumns - 1 : zeld::kColumns;
    settings_.terminal_rows = zeld::kTextRows;
  }

  zeld::Key read_key(const zeld::Console& screen) override {
    // The screen is written whenever the keys that came so far are used up;
    // the writer's updates cover every change between two such frames.
    if (!decoder_.has_input()) check_written(writer_.update(zeld::build_frame(screen, settings_)));
    for (;;) {
      while (decoder_.has_input()) {
        const zeld::Input input = decoder_.take();
        if (input.kind == zeld::InputKind::Key) return input.key;
      }
      if (bytes_.empty()) throw zeld::ProgramEnd{0, "no more bytes"};
      // Chunks of varied size, as reads from a terminal come.
      const std::size_t chunk = 1 + static_cast<unsigned char>(bytes_.front()) % 7;
      decoder_.feed(bytes_.substr(0, chunk));
      bytes_.remove_prefix(std::min(chunk, bytes_.size()));
      if (bytes_.empty()) decoder_.expire_partial();
    }
  }
  void beep() override {}
  void farewell() { check_written(writer_.farewell()); }

 private:
  std::string_view bytes_;
  zeld::KeyDecoder decoder_;
  zeld::ScreenWriter writer_;
  zeld::FrameSettings settings_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first byte picks the character set, the terminal's size and the
  // colour form. The text screen only: the graphics screen's cell pictures
  // take too long a time per input here and are tested on their own.
  const zeld::ColourForm forms[] = {zeld::ColourForm::TrueColour, zeld::ColourForm::Extended,
                                    zeld::ColourForm::Basic16, zeld::ColourForm::Basic8,
                                    zeld::ColourForm::None};
  DecodingFrontend frontend(bytes, (data[0] & 1) != 0, (data[0] & 2) != 0,
                            forms[(data[0] >> 2) % 5]);
  zeld::Console console(frontend);
  try {
    for (;;) console.read_answer("? ");
  } catch (const zeld::ProgramEnd&) {
  }
  frontend.farewell();
  return 0;
}
