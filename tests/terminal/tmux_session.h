// Test support: a program run in a real terminal, a tmux pane of a private
// tmux server, with keys sent to it and its screen read back cell by cell
// with the colours the program gave them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zeld::testing {

// A colour as tmux reports it: the terminal's default, one of the 256
// indexed colours, or 24-bit.
struct PaneColour {
  enum class Kind { Default, Indexed, Rgb } kind = Kind::Default;
  std::uint32_t value = 0;  // the index, or 0xRRGGBB
  static PaneColour rgb(std::uint32_t value) { return {Kind::Rgb, value}; }
  bool operator==(const PaneColour&) const = default;
};

void PrintTo(const PaneColour& colour, std::ostream* out);

struct PaneCell {
  char32_t symbol = U' ';
  PaneColour foreground;
  PaneColour background;
};

// One screenful: rows of cells, 1-based access, and the cursor.
struct PaneCapture {
  std::vector<std::vector<PaneCell>> rows;
  int cursor_row = 0;  // 1-based
  int cursor_column = 0;
  bool cursor_visible = false;

  const PaneCell& at(int row, int column) const { return rows.at(row - 1).at(column - 1); }
  // The symbols of `length` cells from (row, column), as UTF-8.
  std::string text(int row, int column, int length) const;
  // The whole row as UTF-8, trailing blanks removed.
  std::string line(int row) const;
  bool contains(const std::string& text) const;
};

class TmuxSession {
 public:
  // True when tmux can be run here.
  static bool available();

  // Starts `command` (a shell command line) in a new pane of `columns` x
  // `rows`, with the variables of `environment` set and TERM set to
  // tmux-256color. The terminal settings are recorded before and after the
  // command, and its exit status; the pane stays open after it ends.
  TmuxSession(const std::string& command, int columns = 100, int rows = 32,
              const std::map<std::string, std::string>& environment = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's names ("Enter", "C-c", "Escape") or plain text.
  void send_keys(const std::vector<std::string>& keys);
  // Text sent character for character, escape characters included.
  void send_text(const std::string& text);
  void resize(int columns, int rows);
  // Closes the terminal under the command, as closing its window would.
  void close_terminal();

  PaneCapture capture();
  // Captures until the screen holds `text` or the time is up.
  std::optional<PaneCapture> wait_for(const std::string& text,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The command's exit status once it has ended; nothing if it runs on.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // `stty -a` before the command ran and after it ended.
  std::string settings_before();
  std::string settings_after();
  // The process id of the command the pane runs (the shell's child), once
  // it has started.
  std::optional<int> command_pid();
  // A tmux format of the pane, as "#{pane_title}".
  std::string pane_format(const std::string& format);

 private:
  std::string tmux(const std::vector<std::string>& arguments);
  std::string read_file(const std::string& name);

  std::string socket_;
  std::filesystem::path directory_;
};

// The built program, from the build tree the tests run in.
std::filesystem::path zeld_binary();

}  // namespace zeld::testing
