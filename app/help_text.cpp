#include "app/help_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zeld {
namespace {

// Characters, not bytes: a description may hold an omega.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Where the line's own text carries on: after an option's name and the gap
// of two blanks or more that sets its description off, else after the
// line's leading blanks.
std::size_t hanging_indent(std::string_view line) {
  const std::size_t leading = line.find_first_not_of(' ');
  if (leading == std::string_view::npos) return 0;
  if (leading > 0) {
    const std::size_t gap = line.find("  ", leading);
    if (gap != std::string_view::npos) {
      const std::size_t description = line.find_first_not_of(' ', gap);
      if (description != std::string_view::npos) return description;
    }
  }
  return leading;
}

void wrap_line(std::string_view line, std::size_t width, std::string& out) {
  if (characters(line) <= width) {
    out.append(line);
    out += '\n';
    return;
  }
  const std::size_t head = hanging_indent(line);
  // In a narrow terminal the description carries on nearer the edge.
  const std::size_t indent = head > width / 2 ? std::min<std::size_t>(head, 8) : head;
  // The head (up to the description) stays as it is; the words follow.
  std::string current(line.substr(0, head));
  std::size_t length = characters(current);
  bool first_word = true;
  std::size_t at = head;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    const std::size_t word_length = characters(word);
    const std::size_t gap = first_word ? 0 : 1;
    if (!first_word && length + gap + word_length > width) {
      out += current;
      out += '\n';
      current.assign(indent, ' ');
      length = indent;
      first_word = true;
    }
    if (!first_word) {
      current += ' ';
      ++length;
    }
    current.append(word);
    length += word_length;
    first_word = false;
    at = end;
  }
  out += current;
  out += '\n';
}

}  // namespace

int help_width(bool output_is_terminal) {
  if (const char* columns = std::getenv("COLUMNS")) {
    const int value = std::atoi(columns);
    if (value >= 20 && value <= 10000) return value;
  }
  if (output_is_terminal) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  }
  return 80;
}

int output_width() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  const char* columns = std::getenv("COLUMNS");
  if (!terminal && (columns == nullptr || std::atoi(columns) < 20)) return 0;
  return help_width(terminal);
}

std::string wrapped_sentence(std::string_view head, std::string_view text, int width,
                             std::size_t hang) {
  const std::size_t columns = width <= 0 ? std::string_view::npos
                                         : static_cast<std::size_t>(std::max(width, 20));
  std::string out;
  std::string current(head);
  std::size_t length = characters(head);
  bool fresh = true;  // no word on the line yet
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    const std::size_t word_length = characters(word);
    if (!fresh && length + 1 + word_length > columns) {
      out += current + '\n';
      current.assign(hang, ' ');
      length = hang;
      fresh = true;
    }
    if (!fresh) {
      current += ' ';
      ++length;
    }
    current.append(word);
    length += word_length;
    fresh = false;
    at = end;
  }
  out += current + '\n';
  // Blanks that hold their words together, a blank once wrapped.
  for (char& c : out) {
    if (c == kUnbreakable) c = ' ';
  }
  return out;
}

std::string wrapped_help(std::string_view text, int width) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const std::size_t columns = static_cast<std::size_t>(std::max(width, 20));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (last && line.empty()) break;
    wrap_line(line, columns, out);
    start = end + 1;
  }
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

}  // namespace zeld
