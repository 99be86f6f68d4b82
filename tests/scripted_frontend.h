// A front-end for tests: delivers a script of keys, counts beeps and keeps a
// copy of what the screen showed at every key wait.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace zeld::testing {

class ScriptedFrontend : public Frontend {
 public:
  // Typed text: '\n' is Enter, '\b' is Backspace, every other byte a
  // code page 437 character.
  void type(std::string_view keys) {
    for (char ch : keys) {
      if (ch == '\n') {
        keys_.push_back(Key{KeyKind::Enter, 0});
      } else if (ch == '\b') {
        keys_.push_back(Key{KeyKind::Backspace, 0});
      } else {
        keys_.push_back(Key{KeyKind::Character, static_cast<std::uint8_t>(ch)});
      }
    }
  }

  // Called at every key wait with the screen as it stands, before the key is
  // taken: the place to look at a screen while it waits.
  std::function<void(const Console&)> on_wait;

  Key read_key(const Console& screen) override {
    ++waits;
    if (on_wait) on_wait(screen);
    if (keys_.empty()) throw ProgramEnd{3, "test script ran out of keys"};
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void beep() override { ++beeps; }

  bool script_done() const { return keys_.empty(); }

  int beeps = 0;
  int waits = 0;

 private:
  std::deque<Key> keys_;
};

}  // namespace zeld::testing
