#include "exports/sexpr.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zeld {
namespace {

bool is_bare_char(char c) {
  return !std::isspace(static_cast<unsigned char>(c)) && c != '(' && c != ')' && c != '"';
}

void write_quoted(const std::string& text, std::string& out) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
}

void write_atom(const Sexpr& atom, std::string& out) {
  if (atom.is_quoted()) {
    write_quoted(atom.text(), out);
  } else {
    out += atom.text();
  }
}

bool has_child_list(const Sexpr& list) {
  for (const Sexpr& item : list.items()) {
    if (item.is_list() && !item.items().empty()) return true;
  }
  return false;
}

void write_list(const Sexpr& list, int depth, std::string& out) {
  out += '(';
  if (!has_child_list(list)) {
    bool first = true;
    for (const Sexpr& item : list.items()) {
      if (!first) out += ' ';
      first = false;
      if (item.is_list()) {
        out += "()";
      } else {
        write_atom(item, out);
      }
    }
    out += ')';
    return;
  }
  // The atoms before the first child list share the opening line; then each
  // item goes on a line of its own.
  bool opening_line = true;
  bool first = true;
  for (const Sexpr& item : list.items()) {
    if (item.is_list()) opening_line = false;
    if (opening_line) {
      if (!first) out += ' ';
      write_atom(item, out);
    } else {
      out += '\n';
      out.append(static_cast<std::size_t>(2 * (depth + 1)), ' ');
      if (item.is_list()) {
        write_list(item, depth + 1, out);
      } else {
        write_atom(item, out);
      }
    }
    first = false;
  }
  out += '\n';
  out.append(static_cast<std::size_t>(2 * depth), ' ');
  out += ')';
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Sexpr read_whole() {
    skip_blanks();
    Sexpr expression = read_one();
    skip_blanks();
    if (at_ != text_.size()) fail("text after the expression");
    return expression;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw SexprError(what + " at offset " + std::to_string(at_));
  }

  void skip_blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  Sexpr read_one() {
    if (at_ >= text_.size()) fail("end of text where an expression was expected");
    const char c = text_[at_];
    if (c == '(') return read_list();
    if (c == ')') fail("')' without its '('");
    if (c == '"') return read_quoted();
    const std::size_t start = at_;
    while (at_ < text_.size() && is_bare_char(text_[at_])) ++at_;
    return Sexpr::bare(text_.substr(start, at_ - start));
  }

  Sexpr read_list() {
    ++at_;
    Sexpr list = Sexpr::empty_list();
    for (;;) {
      skip_blanks();
      if (at_ >= text_.size()) fail("end of text inside a list");
      if (text_[at_] == ')') {
        ++at_;
        return list;
      }
      list.add(read_one());
    }
  }

  Sexpr read_quoted() {
    ++at_;
    std::string text;
    for (;;) {
      if (at_ >= text_.size()) fail("end of text inside a string");
      const char c = text_[at_++];
      if (c == '"') return Sexpr::quoted(text);
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= text_.size()) fail("end of text inside a string");
      const char escaped = text_[at_++];
      text += escaped == 'n' ? '\n' : escaped;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

Sexpr Sexpr::list(std::string_view head) {
  Sexpr expression = empty_list();
  expression.items_.push_back(bare(head));
  return expression;
}

Sexpr Sexpr::empty_list() {
  Sexpr expression;
  expression.is_list_ = true;
  return expression;
}

Sexpr Sexpr::bare(std::string_view atom) {
  Sexpr expression;
  expression.text_ = atom;
  return expression;
}

Sexpr Sexpr::quoted(std::string_view text) {
  Sexpr expression;
  expression.text_ = text;
  expression.quoted_ = true;
  return expression;
}

Sexpr Sexpr::number(double value) {
  // Four decimals, as the files hold lengths (a tenth of a micrometre), then
  // without trailing zeros.
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string written = text;
  if (written.find('.') != std::string::npos) {
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') written.pop_back();
  }
  if (written == "-0") written = "0";
  return bare(written);
}

Sexpr& Sexpr::add(Sexpr item) & {
  items_.push_back(std::move(item));
  return *this;
}

std::string_view Sexpr::head() const {
  if (!is_list_ || items_.empty() || items_.front().is_list_) return {};
  return items_.front().text_;
}

const Sexpr* Sexpr::find(std::string_view name) const {
  for (const Sexpr& item : items_) {
    if (item.head() == name) return &item;
  }
  return nullptr;
}

std::vector<const Sexpr*> Sexpr::find_all(std::string_view name) const {
  std::vector<const Sexpr*> found;
  for (const Sexpr& item : items_) {
    if (item.head() == name) found.push_back(&item);
  }
  return found;
}

const std::string& Sexpr::atom_at(std::size_t index) const {
  if (index >= items_.size() || items_[index].is_list_) {
    throw SexprError("(" + std::string(head()) + " ...) has no atom at " + std::to_string(index));
  }
  return items_[index].text_;
}

double Sexpr::number_at(std::size_t index) const {
  const std::string& text = atom_at(index);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw SexprError("(" + std::string(head()) + " ...) holds " + text + " where a number goes");
  }
  return value;
}

std::string write_sexpr(const Sexpr& expression) {
  std::string out;
  if (expression.is_list()) {
    write_list(expression, 0, out);
  } else {
    write_atom(expression, out);
  }
  out += '\n';
  return out;
}

Sexpr read_sexpr(std::string_view text) {
  return Reader(text).read_whole();
}

}  // namespace zeld
