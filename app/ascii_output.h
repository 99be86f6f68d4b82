// Text for a terminal whose locale is not UTF-8: every character the program
// writes beyond ASCII is written as ASCII ("ohm" for the omega, "u" for
// micro), so that a C-locale terminal shows no mangled bytes. The program's
// standard output and error go through an AsciiOutput when its locale is
// not UTF-8; its JSON escapes every other character as \u.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zeld {

// Whether the locale the environment names for characters (LC_ALL, else
// LC_CTYPE, else LANG; unset is the C locale) writes UTF-8.
bool environment_locale_is_utf8();

// `text` (UTF-8) with each character beyond ASCII written as ASCII: the
// signs of units and numbers by their names or look-alikes, box drawing by
// + - |, any other by ?.
std::string ascii_text(std::string_view text);

// A stream buffer that writes what it is given into `target` as ascii_text()
// would, a character split over two writes included.
class AsciiOutput : public std::streambuf {
 public:
  explicit AsciiOutput(std::streambuf* target) : target_(target) {}
  std::streambuf* target() const { return target_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool put(unsigned char byte);
  std::streambuf* target_;
  std::string pending_;  // the bytes so far of a character beyond ASCII
};

// Whether `out` writes through an AsciiOutput.
bool writes_ascii(const std::ostream& out);

// JSON text (UTF-8) with each character beyond ASCII as its \u escape (a
// pair of them beyond the first plane), as JSON writes in ASCII; a byte that
// begins no character as U+FFFD.
std::string escaped_json(std::string_view json);
// The JSON text as it goes to `out`: escaped where `out` writes ASCII.
std::string json_for(const std::ostream& out, std::string json);

// Writes bytes that are no text (a PNG picture) to where `out` writes,
// past any AsciiOutput; false when they could not all be written.
bool write_binary(std::ostream& out, std::string_view bytes);

}  // namespace zeld
