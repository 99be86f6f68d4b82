#include "app/ascii_output.h"

#include <cctype>
#include <cstdlib>

namespace zeld {
namespace {

struct Spelling {
  std::string_view utf8;
  std::string_view ascii;
};

// The characters the program writes beyond ASCII, and a few that users'
// texts bring.
constexpr Spelling kSpellings[] = {
    {"\xCE\xA9", "ohm"},      // Greek capital omega
    {"\xE2\x84\xA6", "ohm"},  // ohm sign
    {"\xC2\xB5", "u"},        // micro sign
    {"\xCE\xBC", "u"},        // Greek small mu
    {"\xC2\xB0", "deg"},      // degree sign
    {"\xC2\xB1", "+-"},
    {"\xC3\x97", "x"},
    {"\xE2\x88\x92", "-"},    // minus sign
    {"\xE2\x80\x93", "-"},    // en dash
    {"\xE2\x80\x94", "-"},    // em dash
    {"\xE2\x80\xA6", "..."},
    {"\xC2\xA0", " "},        // no-break space
    {"\xE2\x80\x98", "'"},
    {"\xE2\x80\x99", "'"},
    {"\xE2\x80\x9C", "\""},
    {"\xE2\x80\x9D", "\""},
    {"\xC2\xB2", "^2"},
    {"\xE2\x88\x9A", "sqrt"},
    {"\xCF\x80", "pi"},
};

// The length of the UTF-8 character that begins with `byte`; 0 for a byte
// that begins none.
std::size_t sequence_length(unsigned char byte) {
  if (byte >= 0xC2 && byte < 0xE0) return 2;
  if (byte >= 0xE0 && byte < 0xF0) return 3;
  if (byte >= 0xF0 && byte < 0xF5) return 4;
  return 0;
}

std::string_view ascii_of(std::string_view character) {
  for (const Spelling& spelling : kSpellings) {
    if (spelling.utf8 == character) return spelling.ascii;
  }
  // Box drawing (U+2500 to U+257F): corners and crossings as +, the lines as
  // - and |.
  if (character.size() == 3 && character[0] == '\xE2' &&
      (character[1] == '\x94' || character[1] == '\x95')) {
    const int code = ((static_cast<unsigned char>(character[1]) & 0x3F) << 6) |
                     (static_cast<unsigned char>(character[2]) & 0x3F);
    const int offset = code - (0x2500 & 0xFFF);
    if (offset == 0x00 || offset == 0x01 || offset == 0x50) return "-";
    if (offset == 0x02 || offset == 0x03 || offset == 0x51) return "|";
    return "+";
  }
  return "?";
}

bool utf8_named(const char* name) {
  if (name == nullptr) return false;
  std::string folded;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return folded.find("utf8") != std::string::npos;
}

}  // namespace

bool environment_locale_is_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return utf8_named(value);
  }
  return false;
}

std::string ascii_text(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ascii += text[i++];
      continue;
    }
    const std::size_t length = sequence_length(byte);
    bool whole = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {
      ascii += '?';
      ++i;
      continue;
    }
    ascii += ascii_of(text.substr(i, length));
    i += length;
  }
  return ascii;
}

bool AsciiOutput::put(unsigned char byte) {
  const auto send = [this](std::string_view ascii) {
    return target_->sputn(ascii.data(), static_cast<std::streamsize>(ascii.size())) ==
           static_cast<std::streamsize>(ascii.size());
  };
  if (!pending_.empty()) {
    if ((byte & 0xC0) == 0x80) {
      pending_ += static_cast<char>(byte);
      if (pending_.size() < sequence_length(static_cast<unsigned char>(pending_[0]))) return true;
      const std::string ascii(ascii_of(pending_));
      pending_.clear();
      return send(ascii);
    }
    pending_.clear();  // a character cut short
    if (!send("?")) return false;
  }
  if (byte < 0x80) return target_->sputc(static_cast<char>(byte)) != traits_type::eof();
  if (sequence_length(byte) == 0) return send("?");
  pending_ += static_cast<char>(byte);
  return true;
}

AsciiOutput::int_type AsciiOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return put(static_cast<unsigned char>(traits_type::to_char_type(c))) ? c : traits_type::eof();
}

std::streamsize AsciiOutput::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) {
    if (!put(static_cast<unsigned char>(text[i]))) return i;
  }
  return count;
}

int AsciiOutput::sync() {
  return target_->pubsync();
}

bool writes_ascii(const std::ostream& out) {
  return dynamic_cast<const AsciiOutput*>(out.rdbuf()) != nullptr;
}

std::string escaped_json(std::string_view json) {
  std::string escaped;
  escaped.reserve(json.size());
  const auto escape = [&escaped](unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    escaped += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) escaped += kHex[(code >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < json.size();) {
    const auto byte = static_cast<unsigned char>(json[i]);
    if (byte < 0x80) {
      escaped += json[i++];
      continue;
    }
    const std::size_t length = sequence_length(byte);
    bool whole = length > 0 && i + length <= json.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(json[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {
      escape(0xFFFD);
      ++i;
      continue;
    }
    unsigned code = byte & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(json[i + k]) & 0x3Fu);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      escape(0xD800 + (code >> 10));
      escape(0xDC00 + (code & 0x3FF));
    } else {
      escape(code);
    }
    i += length;
  }
  return escaped;
}

std::string json_for(const std::ostream& out, std::string json) {
  return writes_ascii(out) ? escaped_json(json) : json;
}

bool write_binary(std::ostream& out, std::string_view bytes) {
  std::streambuf* buffer = out.rdbuf();
  if (const auto* ascii = dynamic_cast<const AsciiOutput*>(buffer)) {
    out.flush();
    buffer = ascii->target();
  }
  const auto count = static_cast<std::streamsize>(bytes.size());
  if (buffer == nullptr || buffer->sputn(bytes.data(), count) != count) {
    out.setstate(std::ios::badbit);
    return false;
  }
  return true;
}

}  // namespace zeld
