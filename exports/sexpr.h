// S-expressions as the board and schematic tools' files write them: lists in
// parentheses of bare atoms ("at", "1.27"), quoted strings ("R1") and lists.
// A small writer that lays lists out one child list to a line, and a reader
// for the same syntax.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeld {

class Sexpr {
 public:
  // Moved, not copied, when a list of them grows.
  Sexpr() = default;
  Sexpr(const Sexpr&) = default;
  Sexpr(Sexpr&&) noexcept = default;
  Sexpr& operator=(const Sexpr&) = default;
  Sexpr& operator=(Sexpr&&) noexcept = default;
  ~Sexpr() = default;

  // A list that starts with the bare atom `head`: (head ...).
  static Sexpr list(std::string_view head);
  // An empty list.
  static Sexpr empty_list();
  static Sexpr bare(std::string_view atom);
  static Sexpr quoted(std::string_view text);
  // A length in millimetres or any other number, in plain decimals.
  static Sexpr number(double value);

  bool is_list() const { return is_list_; }
  bool is_quoted() const { return quoted_; }
  // The text of an atom (a quoted string without its quotes).
  const std::string& text() const { return text_; }
  const std::vector<Sexpr>& items() const { return items_; }

  // Appends an item; returns this list, so that additions chain. A chain on
  // a list being built (Sexpr::list("at").add(...)) hands the list on to
  // the next as a temporary: it is moved into its parent, never copied.
  Sexpr& add(Sexpr item) &;
  Sexpr&& add(Sexpr item) && { return std::move(add(std::move(item))); }
  Sexpr& add_bare(std::string_view atom) & { return add(bare(atom)); }
  Sexpr&& add_bare(std::string_view atom) && { return std::move(add(bare(atom))); }
  Sexpr& add_quoted(std::string_view text) & { return add(quoted(text)); }
  Sexpr&& add_quoted(std::string_view text) && { return std::move(add(quoted(text))); }
  Sexpr& add_number(double value) & { return add(number(value)); }
  Sexpr&& add_number(double value) && { return std::move(add(number(value))); }

  // The list's first item when it is an atom, else "".
  std::string_view head() const;
  // The first child list whose head is `name`; nullptr when there is none.
  const Sexpr* find(std::string_view name) const;
  // Every child list whose head is `name`, in order.
  std::vector<const Sexpr*> find_all(std::string_view name) const;
  // The text of item `index`; throws SexprError when it is missing or a list.
  const std::string& atom_at(std::size_t index) const;
  // atom_at(index) read as a number; throws SexprError when it is none.
  double number_at(std::size_t index) const;

 private:
  bool is_list_ = false;
  bool quoted_ = false;
  std::string text_;
  std::vector<Sexpr> items_;
};

class SexprError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The expression as text: a list with child lists puts each of them on a line
// of its own, indented two blanks a level; other lists stay on one line. Ends
// with a line end.
std::string write_sexpr(const Sexpr& expression);

// Reads one expression (blanks around it allowed). Throws SexprError naming
// the offset of the first fault.
Sexpr read_sexpr(std::string_view text);

}  // namespace zeld
