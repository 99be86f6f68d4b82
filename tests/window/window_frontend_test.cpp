// The window front-end under a private X server: what the window shows, read
// back from the server pixel for pixel, the keys typed into it, the cursor, the
// bell, resizing and closing.
#include "window/window_frontend.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "console/console.h"
#include "image/screen_image.h"
#include "scripted_frontend.h"
#include "window_x_server.h"

namespace zeld {
namespace {

using testing::ScriptedFrontend;
using testing::XClient;
using testing::XvfbServer;

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1200;

// A text screen with every kind of cell: colours on the bright backgrounds
// (9 shows as blue), double-line frames, and the 80-character line on row 25
// whose line end scrolls the rows above it.
void draw_text_screen(Console& console) {
  console.set_colors(1, 3);
  console.clear_screen();
  console.set_colors(15, 1);
  console.move_cursor(2, 1);
  console.print_line(std::string(39, ' ') + "ZELD" + std::string(37, ' '));
  console.set_colors(14, 9);
  console.move_cursor(5, 21);
  console.print_line(repeat_glyph(41, 205));
  console.move_cursor(5, 20);
  console.print_line(repeat_glyph(1, 201));
  console.move_cursor(6, 20);
  console.print_line(repeat_glyph(1, 186));
  console.set_colors(0, 7);
  console.move_cursor(6, 21);
  console.print_line(" The cutoff frequency (in hertz)= \xEA\x82\xE6 ");
  console.set_colors(12, 0);
  console.move_cursor(10, 1);
  console.print_line("Blink? 8 on 15 shows grey on white");
  console.set_colors(15, 1);
  console.move_cursor(25, 1);
  console.print_line(std::string(28, ' ') + "Press <ENTER> to continue." + std::string(26, ' '));
  console.move_cursor(25, 55);
}

// A result screen: frame, fill, a sloped line, rings, and text in the grid.
void draw_graphics_screen(Console& console) {
  console.enter_graphics_mode();
  console.canvas().draw_box(1, 18, 638, 463);
  console.canvas().flood_fill(2, 19, 1, 15);
  console.canvas().draw_line(319, 95, 390, 147);
  console.canvas().draw_line(319, 190, 390, 147);
  console.canvas().draw_circle(230, 115, 2.0f);
  console.canvas().draw_circle(100, 300, 3.0f);
  console.set_foreground(14);
  console.move_cursor(1, 1);
  console.print_line("               SECOND ORDER UNITY GAIN LOW-PASS FILTER");
  console.move_cursor(11, 47);
  console.print_text("R1");
  console.move_cursor(30, 20);
  console.print_text("Press <ENTER> to return to the MAIN MENU.");
}

// The two pictures the window may show of a waiting screen: the cursor shown
// or hidden.
struct WaitingScreen {
  RgbImage plain;
  RgbImage with_cursor;

  WaitingScreen(const Console& console, int width, int height) {
    const RgbImage screen = screen_image(console);
    RgbImage cursor = screen;
    draw_cursor(cursor, console);
    plain = compose_window(screen, width, height);
    with_cursor = compose_window(cursor, width, height);
  }
  bool shown_by(const RgbImage& shot) const { return shot == plain || shot == with_cursor; }
};

// The screen as a console of its own draws it, for pictures made in advance.
template <typename Draw>
WaitingScreen model_screen(Draw draw, int width, int height) {
  ScriptedFrontend frontend;
  Console console(frontend);
  draw(console);
  return WaitingScreen(console, width, height);
}

// The user at the window: `operate` runs on a thread of its own with its own X
// connection and the window found by its title, while the test's thread waits
// in the window for keys. The user closes the window when `operate` fails, or
// when the test has not taken all the keys some seconds after they were typed,
// so that a lost key ends the wait in a failure instead of lasting for ever.
class WindowUser {
 public:
  template <typename Operate>
  WindowUser(const std::string& display_name, Operate operate)
      : thread_([this, display_name, operate] {
          XClient client(display_name);
          const auto window = client.find_window("ZELD");
          if (!window) {
            std::fputs("no window titled ZELD appeared\n", stderr);
            std::_Exit(1);
          }
          bool good = operate(client, *window);
          if (good) {
            std::unique_lock lock(mutex_);
            good = taken_.wait_for(lock, std::chrono::seconds(10), [this] { return all_taken_; });
            if (!good) ADD_FAILURE() << "the window did not take all the keys typed into it";
          }
          if (!good) client.request_close(*window);
        }) {}
  WindowUser(const WindowUser&) = delete;
  WindowUser& operator=(const WindowUser&) = delete;
  // Also when the test ends early, by a failure or by the window's closing.
  ~WindowUser() { finish(); }

  // The test has taken every key it waited for; waits for the user to leave.
  void finish() {
    {
      const std::lock_guard lock(mutex_);
      all_taken_ = true;
    }
    taken_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable taken_;
  bool all_taken_ = false;
  std::thread thread_;  // last: starts once the rest is there
};

class WindowFrontendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    server_ = XvfbServer::start(kDesktopWidth, kDesktopHeight);
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << "Xvfb is not available";
    if (!testing::on_path("xdotool")) GTEST_SKIP() << "xdotool is not available";
  }

  template <typename Operate>
  static WindowUser window_user(Operate operate) {
    return WindowUser(server_->display_name(), operate);
  }

  // Waits until the window shows `expected`; a failure when it never does.
  static std::optional<RgbImage> wait_until_shown(XClient& client, Window window,
                                                  const WaitingScreen& expected) {
    const auto shot =
        client.wait_for(window, [&](const RgbImage& s) { return expected.shown_by(s); });
    if (shot && expected.shown_by(*shot)) return shot;
    ADD_FAILURE() << "the window does not show the screen; pixels differing: "
                  << (shot ? testing::differing_pixels(*shot, expected.plain) : -1);
    return std::nullopt;
  }

  static bool type(const std::string& text) {
    return testing::run_program({"xdotool", "type", "--delay", "20", "--", text});
  }
  static bool keys(std::vector<std::string> names) {
    names.insert(names.begin(), {"xdotool", "key", "--delay", "20"});
    return testing::run_program(names);
  }

  static inline std::unique_ptr<XvfbServer> server_;
};

TEST_F(WindowFrontendTest, TextScreenFillsTwiceTheSizeCentredInATwiceSizedWindow) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_text_screen(console);
  const WaitingScreen expected(console, 1280, 960);

  auto user = window_user([&](XClient& client, Window window) {
    const XWindowAttributes attrs = client.attributes(window);
    EXPECT_EQ(attrs.width, 1280);
    EXPECT_EQ(attrs.height, 960);
    EXPECT_EQ(attrs.x, (kDesktopWidth - 1280) / 2);
    EXPECT_EQ(attrs.y, (kDesktopHeight - 960) / 2);
    const auto shot = wait_until_shown(client, window, expected);
    if (!shot) return false;
    // Black bands of 40 rows of the screen, twice as high, above and below.
    EXPECT_EQ(shot->at(2, 79), 0u);
    EXPECT_EQ(shot->at(2, 80), 0x0000AAu);
    client.focus(window);
    return type("ok") && keys({"Return"});
  });
  const std::string answer = console.read_answer("");
  user.finish();
  EXPECT_EQ(answer, "ok");
}

TEST_F(WindowFrontendTest, GraphicsScreenFillsTheWindowPixelForPixel) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_graphics_screen(console);
  const WaitingScreen expected(console, 1280, 960);

  auto user = window_user([&](XClient& client, Window window) {
    if (!wait_until_shown(client, window, expected)) return false;
    client.focus(window);
    return keys({"Return"});
  });
  console.read_answer("");
  user.finish();
}

TEST_F(WindowFrontendTest, CursorBlinksInTheLastTwoPixelRowsOfItsCell) {
  WindowFrontend frontend;
  Console console(frontend);
  console.set_colors(14, 1);
  console.clear_screen();
  console.move_cursor(25, 1);
  // Fills the row: the cursor stands past column 80 and shows in column 80.
  console.print_text(std::string(80, '-'));
  console.set_colors(15, 1);
  const WaitingScreen expected(console, 1280, 960);
  ASSERT_NE(expected.plain, expected.with_cursor);

  auto user = window_user([&](XClient& client, Window window) {
    if (!wait_until_shown(client, window, expected)) return false;
    bool seen_plain = false;
    bool seen_cursor = false;
    bool only_these = true;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
      const auto shot = client.screenshot(window);
      if (!shot) continue;
      seen_plain = seen_plain || *shot == expected.plain;
      seen_cursor = seen_cursor || *shot == expected.with_cursor;
      only_these = only_these && expected.shown_by(*shot);
    }
    EXPECT_TRUE(seen_plain);
    EXPECT_TRUE(seen_cursor);
    EXPECT_TRUE(only_these);
    client.focus(window);
    return keys({"Return"});
  });
  console.read_answer("");
  user.finish();
}

TEST_F(WindowFrontendTest, PrintableCharactersBackspaceAndBothEnterKeysAreTheOnlyKeys) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_text_screen(console);

  auto user = window_user([&](XClient& client, Window window) {
    client.add_keysyms({"eacute", "EuroSign", "Greek_OMEGA"});
    client.focus(window);
    // Function, cursor and editing keys other than Backspace do nothing; é
    // and Ω have code page 437 glyphs, the euro sign has none.
    return type("ab") && keys({"BackSpace"}) && type("c") &&
           keys({"Tab", "Escape", "F1", "Left", "Up", "Delete", "Home", "Control_L"}) &&
           keys({"eacute", "EuroSign", "Greek_OMEGA"}) && type(" !") && keys({"KP_Enter"}) &&
           type("12") && keys({"Return"});
  });
  const std::string first = console.read_answer("");
  const std::string second = console.read_answer("");
  user.finish();
  EXPECT_EQ(first, "ac\x82\xEA !");
  EXPECT_EQ(second, "12");
}

TEST_F(WindowFrontendTest, TypedAnswerIsEchoedOnTheWindow) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_text_screen(console);
  const WaitingScreen echoed = model_screen(
      [](Console& model) {
        draw_text_screen(model);
        model.print_text("1e3");
      },
      1280, 960);

  auto user = window_user([&](XClient& client, Window window) {
    client.focus(window);
    return type("1e3") && wait_until_shown(client, window, echoed) && keys({"Return"});
  });
  EXPECT_EQ(console.read_answer(""), "1e3");
  user.finish();
}

TEST_F(WindowFrontendTest, ResizingRescalesByTheLargestWholeFactorThatFits) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_text_screen(console);
  // The text screen, 400 rows high, fits three times in the whole desktop,
  // the graphics screen only twice; a small window shows both once.
  const WaitingScreen text_large(console, kDesktopWidth, kDesktopHeight);
  const WaitingScreen text_small(console, 700, 500);
  const WaitingScreen graphics_small = model_screen(draw_graphics_screen, 700, 500);
  const WaitingScreen graphics_large =
      model_screen(draw_graphics_screen, kDesktopWidth, kDesktopHeight);
  ASSERT_EQ(place_screen(640, 400, kDesktopWidth, kDesktopHeight).factor, 3);
  ASSERT_EQ(place_screen(640, 480, kDesktopWidth, kDesktopHeight).factor, 2);

  auto user = window_user([&](XClient& client, Window window) {
    const auto shows = [&](int width, int height, const WaitingScreen& expected) {
      client.move_resize(window, 0, 0, width, height);
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      return wait_until_shown(client, window, expected).has_value();
    };
    client.focus(window);
    if (!shows(kDesktopWidth, kDesktopHeight, text_large) || !shows(700, 500, text_small) ||
        !keys({"Return"})) {
      return false;
    }
    return wait_until_shown(client, window, graphics_small) &&
           shows(kDesktopWidth, kDesktopHeight, graphics_large) && keys({"Return"});
  });
  console.read_answer("");
  draw_graphics_screen(console);
  console.read_answer("");
  user.finish();
}

TEST_F(WindowFrontendTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  WindowFrontend frontend;
  Console console(frontend);
  draw_text_screen(console);
  auto user = window_user([](XClient& client, Window window) {
    client.request_close(window);
    return true;
  });
  try {
    console.read_answer("");
    ADD_FAILURE() << "the answer was read after the window was closed";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.message, "");
  }
  user.finish();
}

TEST_F(WindowFrontendTest, BellIsAQuarterSecondOf800HertzSquareWave) {
  const auto file =
      std::filesystem::temp_directory_path() / ("zeld_bell_" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    WindowFrontend frontend;
    frontend.beep();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  std::filesystem::remove(file);

  // The device plays 48000 mono samples a second; silence around the tone.
  const auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](auto s) { return s != 0; });
  ASSERT_NE(first, samples.end()) << "no sound";
  const std::vector<std::int16_t> tone(first, last.base());
  EXPECT_EQ(tone.size(), 12000u);  // 0.25 s
  int sign_changes = 0;
  for (std::size_t i = 1; i < tone.size(); ++i) {
    EXPECT_NE(tone[i], 0);
    EXPECT_EQ(std::abs(tone[i]), std::abs(tone[0]));
    sign_changes += (tone[i] > 0) != (tone[i - 1] > 0) ? 1 : 0;
  }
  EXPECT_EQ(sign_changes, 2 * 200 - 1);  // 200 periods in a quarter second
}

TEST_F(WindowFrontendTest, BellIsSilentWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  WindowFrontend frontend;
  EXPECT_NO_THROW(frontend.beep());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(WindowFrontendWithoutDisplay, RefusesWithAClearMessage) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // SDL would fall back on its offscreen driver, which shows nothing.
  try {
    WindowFrontend frontend;
    ADD_FAILURE() << "a window opened without a display";
  } catch (const WindowUnavailable& failure) {
    EXPECT_NE(std::string(failure.what()).find("no display"), std::string::npos) << failure.what();
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace zeld
