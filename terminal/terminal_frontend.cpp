#include "terminal/terminal_frontend.h"

#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.h"
#include "terminal/key_decoder.h"
#include "terminal/pixel_picture.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_tty.h"
#include "terminal/terminal_writer.h"

namespace zeld {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// How long the rest of an escape sequence may take before the bytes so far
// count as a lone Escape key.
constexpr int kEscapeWaitMilliseconds = 50;
// How long the end of input waits for the hangup that may follow it.
constexpr int kHangupWaitMilliseconds = 200;

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

ProgramEnd end_by_signal(int signal) {
  if (signal == SIGINT) return ProgramEnd{128 + SIGINT, "interrupted"};
  const char* name = sigabbrev_np(signal);
  return ProgramEnd{128 + signal,
                    "ended by " + (name ? "SIG" + std::string(name) : std::to_string(signal))};
}

// Ends the program on a signal among those that arrived that ends it; the
// others are dropped.
void end_on_ending_signal(SignalPipe& signals) {
  for (int signal : signals.take()) {
    if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) throw end_by_signal(signal);
  }
}

}  // namespace

struct TerminalFrontend::Terminal {
  TerminalCapabilities capabilities;
  bool unicode = true;
  std::optional<PixelProtocol> pixels;
  SignalPipe signals{{SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}};
  KeyDecoder decoder;
  ScreenWriter writer;
  TerminalSize size;
  termios original{};
  bool taken = false;  // the terminal is in the program's modes

  Terminal(TerminalCapabilities caps, ColourForm form, bool utf8,
           std::optional<PixelProtocol> protocol)
      : capabilities(std::move(caps)),
        unicode(utf8),
        pixels(protocol),
        decoder(utf8),
        writer(form, controls(), encoder()) {}

  TerminalControls controls() const {
    TerminalControls result{capabilities.hide_cursor, capabilities.show_cursor, {}};
    if (pixels == PixelProtocol::Kitty) result.clear_images = std::string(kKittyDeleteImages);
    return result;
  }

  ScreenWriter::PixelEncoder encoder() const {
    if (!pixels) return {};
    const PixelProtocol protocol = *pixels;
    return [protocol](const RgbImage& image) {
      return encode_pixel_picture(image, protocol, kGridColumns, kGridRows);
    };
  }

  void take_terminal() {
    if (::tcgetattr(kInput, &original) != 0) {
      throw TerminalUnavailable("cannot read the terminal's settings");
    }
    const termios raw = raw_mode(original);
    ::tcsetattr(kInput, TCSAFLUSH, &raw);
    write_all(kOutput, capabilities.enter_alternate_screen + capabilities.hide_cursor);
    taken = true;
    measure();
    writer.invalidate();
  }

  // Modes, colours, cursor and the user's screen as they were.
  void hand_back() {
    if (!taken) return;
    std::string bytes = writer.farewell();
    bytes += capabilities.show_cursor;
    bytes += capabilities.leave_alternate_screen;
    write_all(kOutput, bytes);
    ::tcsetattr(kInput, TCSADRAIN, &original);
    taken = false;
  }

  void measure() {
    const auto measured = query_terminal_size(kOutput);
    if (measured && measured->columns > 0 && measured->rows > 0) {
      size = *measured;
    } else {
      size = TerminalSize{capabilities.columns, capabilities.rows, 0, 0};
    }
  }

  // Pixels need the whole picture on the screen with a row to spare below it,
  // so that the terminal never scrolls; sixels also need the cell size known.
  PictureMode picture_mode() const {
    if (!pixels || size.rows <= kGridRows || size.columns < kGridColumns) return PictureMode::Cells;
    if (*pixels == PixelProtocol::Sixel) {
      if (size.pixel_width == 0 || size.pixel_height == 0) return PictureMode::Cells;
      const int cell_height = size.pixel_height / size.rows;
      if (size.pixel_width < kCanvasWidth || size.pixel_height < kCanvasHeight + cell_height) {
        return PictureMode::Cells;
      }
    }
    return PictureMode::Pixels;
  }

  void present(const Console& screen) {
    FrameSettings settings;
    settings.unicode = unicode;
    settings.pictures = picture_mode();
    settings.terminal_columns = size.columns;
    settings.terminal_rows = size.rows;
    const std::string bytes = writer.update(build_frame(screen, settings));
    if (!write_all(kOutput, bytes)) {
      end_on_ending_signal(signals);
      throw ProgramEnd{1, "cannot write to the terminal"};
    }
  }

  void suspend() {
    hand_back();
    signals.restore_default(SIGTSTP);
    ::kill(::getpid(), SIGTSTP);
    // Stopped here until the shell continues the program.
    signals.reinstall(SIGTSTP);
    // A signal sent while stopped ends the program before the terminal is
    // taken again: the shell's `kill` of a stopped job continues it in the
    // background, where taking the terminal would stop it once more.
    end_on_ending_signal(signals);
    take_terminal();
  }

  void handle_signals() {
    for (int signal : signals.take()) {
      switch (signal) {
        case SIGTSTP:
          suspend();
          break;
        case SIGCONT:
          // Continued after a stop that was not ours: the shell has had the
          // terminal meanwhile.
          if (taken) {
            const termios raw = raw_mode(original);
            ::tcsetattr(kInput, TCSANOW, &raw);
            write_all(kOutput, capabilities.enter_alternate_screen);
            measure();
            writer.invalidate();
          }
          break;
        case SIGWINCH:
          measure();
          writer.invalidate();
          break;
        default:
          throw end_by_signal(signal);
      }
    }
  }

  // Waits for bytes or a signal; false when the wait ran out first.
  bool wait_for_input(int timeout_milliseconds) {
    pollfd waits[2] = {{kInput, POLLIN, 0}, {signals.read_fd(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout_milliseconds);
    if (ready < 0) return true;  // interrupted by a signal: look again
    if (ready == 0) return false;
    if (waits[0].revents != 0) read_input();
    return true;
  }

  void read_input() {
    char bytes[4096];
    const ssize_t count = ::read(kInput, bytes, sizeof bytes);
    if (count > 0) {
      decoder.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      end_of_input();
    }
  }

  // A terminal that goes away shows first as the end of its input, with the
  // hangup signal close behind: a signal that follows within a moment ends
  // the program as that signal.
  [[noreturn]] void end_of_input() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangupWaitMilliseconds);
    for (;;) {
      end_on_ending_signal(signals);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd wait{signals.read_fd(), POLLIN, 0};
      ::poll(&wait, 1, static_cast<int>(left.count()));
    }
    throw ProgramEnd{1, "end of input"};
  }
};

TerminalFrontend::TerminalFrontend() {
  if (!::isatty(kInput)) throw TerminalUnavailable("standard input is not a terminal");
  if (!::isatty(kOutput)) throw TerminalUnavailable("standard output is not a terminal");
  TerminalCapabilities capabilities = load_capabilities(kOutput);
  if (!capabilities.places_cursor) {
    throw TerminalUnavailable("the terminal \"" + environment("TERM") +
                              "\" cannot place its cursor");
  }
  const ColourForm colours = choose_colour_form(environment("COLORTERM"), capabilities.colours,
                                                capabilities.direct_colour);
  const bool unicode = locale_is_utf8();
  const std::optional<PixelProtocol> pixels = choose_pixel_protocol(
      parse_picture_request(environment("ZELD_PICTURES")), detect_pixel_protocol(environ));
  terminal_ = std::make_unique<Terminal>(std::move(capabilities), colours, unicode, pixels);
  terminal_->take_terminal();
}

TerminalFrontend::~TerminalFrontend() {
  terminal_->hand_back();
}

Key TerminalFrontend::read_key(const Console& screen) {
  Terminal& terminal = *terminal_;
  for (;;) {
    terminal.handle_signals();
    if (terminal.decoder.has_input()) {
      const Input input = terminal.decoder.take();
      if (input.kind == InputKind::Interrupt) throw end_by_signal(SIGINT);
      if (input.kind == InputKind::Suspend) {
        terminal.suspend();
        continue;
      }
      terminal.present(screen);
      return input.key;
    }
    terminal.present(screen);
    const int timeout = terminal.decoder.partial() ? kEscapeWaitMilliseconds : -1;
    if (!terminal.wait_for_input(timeout)) terminal.decoder.expire_partial();
  }
}

void TerminalFrontend::beep() {
  const std::string& bell = terminal_->capabilities.bell;
  write_all(kOutput, bell.empty() ? std::string_view("\a") : std::string_view(bell));
}

}  // namespace zeld
