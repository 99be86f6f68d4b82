// What the console needs from whatever shows it: a terminal, a window or a test.
#pragma once

#include <cstdint>
#include <string>

namespace zeld {

class Console;

enum class KeyKind { Character, Backspace, Enter };

struct Key {
  KeyKind kind = KeyKind::Enter;
  std::uint8_t code = 0;  // the code page 437 code of a Character key
};

// A front-end presents the console's screen and delivers the user's keys.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Shows `screen` as it stands (the cursor at the screen's cursor while an
  // answer is read) and waits for the next key. Keeps the screen shown while it
  // waits: a resize or an expose redraws it. May throw ProgramEnd.
  virtual Key read_key(const Console& screen) = 0;
  // Sounds the bell once.
  virtual void beep() = 0;
};

// Thrown by a front-end to end the program at once: end of input, Ctrl-C, a
// signal, a closed window. `status` is the exit status; `message`, when not
// empty, is the one-line report for stderr.
struct ProgramEnd {
  int status = 0;
  std::string message;
};

}  // namespace zeld
