// A front-end that shows the console in a desktop window of its own: the text
// screen and the graphics screen pixel for pixel in the VGA palette, enlarged
// by a whole factor, with the PC's blinking underline cursor and its speaker.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>

#include "console/frontend.h"

namespace zeld {

// No window can be opened: no display, or the display refused the window.
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WindowFrontend final : public Frontend {
 public:
  // Opens the window titled "ZELD", as large as the desktop allows for a
  // whole factor, and the audio device for the bell when there is one.
  // Throws WindowUnavailable when there is no display.
  WindowFrontend();
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // Shows the screen with the blinking cursor at the console's cursor and
  // waits for a typed character, Backspace or Enter; other keys are ignored.
  // Closing the window throws ProgramEnd{0, ""}.
  Key read_key(const Console& screen) override;
  // A quarter of a second of an 800 Hz square wave; silent without audio.
  void beep() override;

 private:
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::deque<Key> pending_;  // keys of one text event that held several characters
};

}  // namespace zeld
