#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/console.h"

namespace zeld {
namespace {

// The decoded inputs as text: a character as its code page 437 byte, Enter
// as '\n', Backspace as '\b', Ctrl-C as "^C", Ctrl-Z as "^Z".
std::string decoded(KeyDecoder& decoder) {
  std::string text;
  while (decoder.has_input()) {
    const Input input = decoder.take();
    if (input.kind == InputKind::Interrupt) {
      text += "^C";
    } else if (input.kind == InputKind::Suspend) {
      text += "^Z";
    } else if (input.key.kind == KeyKind::Enter) {
      text += '\n';
    } else if (input.key.kind == KeyKind::Backspace) {
      text += '\b';
    } else {
      text += static_cast<char>(input.key.code);
    }
  }
  return text;
}

std::string decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.feed(bytes);
  return decoded(decoder);
}

struct Case {
  const char* name;
  std::string bytes;
  std::string keys;
};

TEST(KeyDecoder, TurnsBytesIntoKeysAndDropsEverythingElse) {
  const Case cases[] = {
      {"plain text", "1000", "1000"},
      {"CR, LF and a CR LF pair are one Enter each", "a\rb\nc\r\nd", "a\nb\nc\nd"},
      {"two CRs are two Enters", "\r\r", "\n\n"},
      {"DEL and ^H are Backspace", "ab\x7f\x08", "ab\b\b"},
      {"UTF-8 letters map to code page 437", "\xc3\xa9\xce\xa9\xe2\x84\xa6", "\x82\xea\xea"},
      {"characters the code page lacks are ignored", "\xe2\x82\xac\xe4\xb8\xad", ""},
      {"cursor and function keys", "\x1b[A\x1b[1;5C\x1bOP\x1b[15~x", "x"},
      {"bracketed paste markers", "\x1b[200~12\x1b[201~", "12"},
      {"an OSC string up to BEL", "\x1b]0;title\x07y", "y"},
      {"an OSC string up to ST", "\x1b]52;c;aGVsbG8=\x1b\\y", "y"},
      {"DCS, APC and PM strings", "\x1bPq#0;2\x1b\\\x1b_Gi=1;AAAA\x1b\\\x1b^pm\x1b\\z", "z"},
      {"Alt with a key", "\x1bx\x1b\x1b[B", ""},
      {"a two-byte escape with an intermediate", "\x1b(B5", "5"},
      {"C1 controls sent as UTF-8",
       "\xc2\x9b"
       "31m\xc2\x9d"
       "0;t\xc2\x9c"
       "w",
       "w"},
      {"other control characters", std::string("\t\x01\x02\x1f\x00", 5) + "k", "k"},
      {"a control cuts a sequence short", "\x1b[12\r", "\n"},
      {"malformed UTF-8 is dropped",
       "\xff"
       "a\xc3"
       "b\xc0\xaf\xed\xa0\x80",
       "ab"},
      {"Ctrl-C and Ctrl-Z", "1\x03\x1a", "1^C^Z"},
      {"Ctrl-C even inside a string", "\x1b]0;\x03", "^C"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, CarriesSequencesAcrossChunks) {
  KeyDecoder decoder;
  decoder.feed("a\x1b[");
  EXPECT_TRUE(decoder.partial());
  decoder.feed("1;2");
  decoder.feed("Hb\r");
  decoder.feed("\n\xc3");
  EXPECT_TRUE(decoder.partial());
  decoder.feed("\xa9");
  EXPECT_FALSE(decoder.partial());
  EXPECT_EQ(decoded(decoder), "ab\n\x82");
}

TEST(KeyDecoder, ALoneEscapeExpiresAndTheNextKeyCounts) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.partial());
  decoder.expire_partial();
  decoder.feed("1");
  EXPECT_EQ(decoded(decoder), "1");
}

TEST(KeyDecoder, OutsideUtf8TakesOnlyAscii) {
  EXPECT_EQ(decode("a\xc3\xa9"
                   "b\x1b[Ac",
                   false),
            "abc");
}

// A front-end that hands the console what the decoder made of the bytes.
class DecodedFrontend : public Frontend {
 public:
  explicit DecodedFrontend(std::string_view bytes) { decoder_.feed(bytes); }
  Key read_key(const Console&) override {
    if (!decoder_.has_input()) throw ProgramEnd{3, "no more keys"};
    return decoder_.take().key;
  }
  void beep() override {}

 private:
  KeyDecoder decoder_;
};

TEST(KeyDecoder, APastedBlockAnswersOnePromptPerLine) {
  DecodedFrontend frontend("\x1b[200~2\r\n1000\r\n5\r\n\x1b[201~");
  Console console(frontend);
  EXPECT_EQ(console.read_answer(""), "2");
  EXPECT_EQ(console.read_answer("Cutoff? "), "1000");
  EXPECT_EQ(console.read_answer("Tolerance? "), "5");
}

}  // namespace
}  // namespace zeld
