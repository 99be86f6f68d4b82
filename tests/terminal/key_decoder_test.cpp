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

// What a terminal sends on its own (mouse reports, answers to queries, focus
// changes) never types into an answer, whichever way its bytes read.
TEST(KeyDecoder, DropsEveryReportATerminalSendsWhole) {
  const Case cases[] = {
      {"X10 mouse report", "1\x1b[M 5!2", "12"},
      {"X10 fields that look like keys",
       "\x1b[M#\r\x7f"
       "3",
       "3"},
      {"X10 fields past column 95",
       "\x1b[M \xa0\xff"
       "4",
       "4"},
      {"X10 fields sent as UTF-8",
       "\x1b[M \xc3\x80\xe0\xa0\x80"
       "5",
       "5"},
      {"X10 after a C1 CSI", "\xc2\x9bM !!6", "6"},
      {"SGR mouse press and release", "\x1b[<0;12;5M\x1b[<0;12;5m7", "7"},
      {"urxvt mouse report", "\x1b[32;12;5M8", "8"},
      {"device attributes", "\x1b[?62;4c\x1b[>41;354;0c9", "9"},
      {"window size in cells and pixels", "\x1b[8;30;80t\x1b[4;480;640ta", "a"},
      {"cursor position", "\x1b[12;40Rb", "b"},
      {"focus in and out", "\x1b[I\x1b[Oc", "c"},
      {"DCS reply", "\x1bP1$r0m\x1b\\\x1bP>|xterm(390)\x1b\\d", "d"},
      {"OSC colour reply",
       "\x1b]11;rgb:0000/0000/0000\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07"
       "e",
       "e"},
      {"kitty graphics reply", "\x1b_Gi=31;OK\x1b\\\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\f", "f"},
      {"SS3 keys", "\x1bOA\x1bOPg", "g"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
    // Byte by byte, as a slow terminal sends it.
    KeyDecoder decoder;
    for (char byte : c.bytes) decoder.feed(std::string_view(&byte, 1));
    EXPECT_EQ(decoded(decoder), c.keys) << c.name << ", byte by byte";
  }
  EXPECT_EQ(decode("\x1b[M 5!2", false), "2");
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
