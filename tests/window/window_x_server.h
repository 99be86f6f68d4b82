// Test support for the window front-end: a private X server, screenshots of a
// window, window moves and the window manager's close request, and typing
// through the X test extension.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/screen_image.h"

namespace zeld::testing {

// An Xvfb server on a display number it picks itself; DISPLAY names it while
// the server runs. It dies with the thread that started it.
class XvfbServer {
 public:
  // Nothing when Xvfb is not installed or does not come up.
  static std::unique_ptr<XvfbServer> start(int width, int height);
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();
  const std::string& display_name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A client connection of the tests, one per thread that uses it.
class XClient {
 public:
  explicit XClient(const std::string& display_name);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // The top-level window with this title, waiting for it up to `timeout`.
  std::optional<Window> find_window(const std::string& title,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The window's pixels as the X server holds them; nothing on an X error.
  std::optional<RgbImage> screenshot(Window window);
  // Polls screenshots until one satisfies `good` or the timeout passes; the
  // last screenshot taken either way.
  std::optional<RgbImage> wait_for(Window window, const std::function<bool(const RgbImage&)>& good,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  XWindowAttributes attributes(Window window);
  void move_resize(Window window, int x, int y, int width, int height);
  void focus(Window window);
  // Gives these keysyms (by name) keycodes of their own, so that typing them
  // needs no remapping of the keyboard while the keys are on their way.
  void add_keysyms(const std::vector<std::string>& names);
  // What a window manager sends when the user closes the window.
  void request_close(Window window);

  Display* display() const { return display_; }

 private:
  Display* display_ = nullptr;
};

// A program started by the test, stdin and stdout on /dev/null and its stderr
// kept in a file; killed if it still runs when the object goes, and when the
// thread that started it ends.
class ChildProgram {
 public:
  // Nothing when it cannot be started.
  static std::unique_ptr<ChildProgram> start(const std::vector<std::string>& arguments);
  ChildProgram(pid_t pid, std::string stderr_path)
      : pid_(pid), stderr_path_(std::move(stderr_path)) {}
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram();
  // The exit status once it has ended within the timeout; -1 when it ended
  // by a signal; nothing when it still runs.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  // What it wrote to stderr so far.
  std::string error_output() const;

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
};

// Runs a program found on PATH with these arguments (DISPLAY as set in this
// process) and waits for it; true when it exited with status 0. One that fails
// or has not ended within the timeout, when it is killed, has its command and
// stderr reported on this program's stderr.
bool run_program(const std::vector<std::string>& arguments,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));
// True when the program is on PATH.
bool on_path(const std::string& program);

// Counts the pixels in which two images of one size differ.
long differing_pixels(const RgbImage& a, const RgbImage& b);

}  // namespace zeld::testing
