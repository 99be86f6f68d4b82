// `zeld --window` as the user runs it, under a private X server: a whole pass
// of each filter order typed into the window, every screen that waits for
// ENTER compared pixel for pixel with the same dialogue run on the screen
// model; closing the window; no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/console.h"
#include "image/screen_image.h"
#include "scripted_frontend.h"
#include "window_x_server.h"

namespace zeld {
namespace {

using testing::ChildProgram;
using testing::XClient;
using testing::XvfbServer;

constexpr int kWindowWidth = 1280;  // the 640x480 frame twice on a 1280x1024 desktop
constexpr int kWindowHeight = 960;

// A screen waiting for ENTER, with the cursor shown or hidden.
struct WaitingScreen {
  RgbImage plain;
  RgbImage with_cursor;
  bool shown_by(const RgbImage& shot) const { return shot == plain || shot == with_cursor; }
};

std::filesystem::path binary_dir() {
  const char* dir = std::getenv("ZELD_BINARY_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// Runs the program on the screen model with `script` ('\n' for ENTER) and
// keeps the window's picture of every screen at the moment ENTER is pressed.
std::vector<WaitingScreen> model_screens(const std::string& script) {
  zeld::testing::ScriptedFrontend frontend;
  frontend.type(script);
  std::vector<WaitingScreen> screens;
  frontend.on_wait = [&](const Console& screen) {
    if (script[static_cast<std::size_t>(frontend.waits - 1)] != '\n') return;
    const RgbImage image = screen_image(screen);
    RgbImage cursor = image;
    draw_cursor(cursor, screen);
    screens.push_back({compose_window(image, kWindowWidth, kWindowHeight),
                       compose_window(cursor, kWindowWidth, kWindowHeight)});
  };
  Console console(frontend);
  run_program(console, binary_dir() / "share" / "zeld");
  EXPECT_TRUE(frontend.script_done());
  return screens;
}

std::vector<std::string> answers(const std::string& script) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = script.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(script.substr(start, end - start));
  }
  return lines;
}

class WindowProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = XvfbServer::start(1280, 1024); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "Xvfb is not available";
    if (!testing::on_path("xdotool")) GTEST_SKIP() << "xdotool is not available";
    zeld_ = binary_dir() / "bin" / "zeld";
    if (!std::filesystem::exists(zeld_)) GTEST_SKIP() << "no program at " << zeld_;
    // The tests hear nothing: SDL's silent audio device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A program built with the leak checker ignores what libdbus keeps.
    const auto leaks = std::filesystem::absolute("tests/window/window_leaks.supp");
    setenv("LSAN_OPTIONS", ("print_suppressions=0:suppressions=" + leaks.string()).c_str(), 1);
  }

  std::unique_ptr<ChildProgram> start_window() {
    return ChildProgram::start({zeld_.string(), "--window"});
  }

  static bool type(const std::string& text) {
    return text.empty() || testing::run_program({"xdotool", "type", "--delay", "20", "--", text});
  }
  static bool press_enter() { return testing::run_program({"xdotool", "key", "Return"}); }

  // Types the script into the program's window; before each ENTER the window
  // must show the model's screen.
  void run_script(const std::string& script) {
    const std::vector<WaitingScreen> expected = model_screens(script);
    const std::vector<std::string> lines = answers(script);
    ASSERT_EQ(expected.size(), lines.size());

    auto program = start_window();
    ASSERT_TRUE(program);
    XClient client(server_->display_name());
    const auto window = client.find_window("ZELD");
    ASSERT_TRUE(window) << program->error_output();
    const XWindowAttributes attrs = client.attributes(*window);
    EXPECT_EQ(attrs.width, kWindowWidth);
    EXPECT_EQ(attrs.height, kWindowHeight);
    client.focus(*window);

    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("answer " + std::to_string(i + 1) + " \"" + lines[i] + "\"");
      ASSERT_TRUE(type(lines[i]));
      const auto shot =
          client.wait_for(*window, [&](const RgbImage& s) { return expected[i].shown_by(s); });
      ASSERT_TRUE(shot && expected[i].shown_by(*shot))
          << "pixels differing: "
          << (shot ? testing::differing_pixels(*shot, expected[i].plain) : -1);
      ASSERT_TRUE(press_enter());
    }
    EXPECT_EQ(program->wait_exit(std::chrono::seconds(10)), 0);
    EXPECT_EQ(program->error_output(), "");
  }

  static inline std::unique_ptr<XvfbServer> server_;
  std::filesystem::path zeld_;
};

// The intro screen, the main menu, the parameter screen with its two answers,
// the result screen at its ENTER prompt, and the menu again to quit.
TEST_F(WindowProgramTest, FirstOrderPass) {
  run_script("\n1\n1000\n5\n\n4\n");
}
TEST_F(WindowProgramTest, SecondOrderPass) {
  run_script("\n2\n1000\n5\n\n4\n");
}
TEST_F(WindowProgramTest, ThirdOrderPass) {
  run_script("\n3\n2.5e4\n10\n\n4\n");
}

// A refused cutoff with its beep, the invalid-selection screen, and M back
// to the menu.
TEST_F(WindowProgramTest, RefusalsAndReturnToTheMenu) {
  run_script("\n7\n\n2\n0\n\nm\n4\n");
}

TEST_F(WindowProgramTest, ClosingTheWindowEndsTheProgramAtOnceWithStatusZero) {
  auto program = start_window();
  ASSERT_TRUE(program);
  XClient client(server_->display_name());
  const auto window = client.find_window("ZELD");
  ASSERT_TRUE(window) << program->error_output();
  client.request_close(*window);
  EXPECT_EQ(program->wait_exit(std::chrono::seconds(10)), 0);
  EXPECT_EQ(program->error_output(), "");
}

// Without XDG_RUNTIME_DIR either, nothing but the program's own line appears.
TEST_F(WindowProgramTest, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusTwo) {
  const std::string display = server_->display_name();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime_dir = runtime ? runtime : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_RUNTIME_DIR");
  auto program = start_window();
  setenv("DISPLAY", display.c_str(), 1);
  if (runtime) setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->wait_exit(std::chrono::seconds(10)), 2);
  const std::string error = program->error_output();
  EXPECT_EQ(error.rfind("zeld: no display available for the window", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
}

}  // namespace
}  // namespace zeld
