// Turns the bytes a terminal sends into the console's keys. Printable
// characters become code page 437 characters, DEL and ^H Backspace, CR and LF
// Enter; every escape sequence and every other control character is dropped,
// so nothing the terminal sends can ever reach it again as a control.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "console/frontend.h"

namespace zeld {

// What one decoded input stands for: a key for the console, or a request to
// end or suspend the program (Ctrl-C and Ctrl-Z arrive as bytes in raw mode).
enum class InputKind { Key, Interrupt, Suspend };

struct Input {
  InputKind kind = InputKind::Key;
  Key key{};
  bool operator==(const Input& other) const {
    return kind == other.kind && key.kind == other.key.kind && key.code == other.key.code;
  }
};

class KeyDecoder {
 public:
  // `utf8`: the terminal sends UTF-8; otherwise only plain ASCII is taken and
  // every byte above 127 is dropped.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Decodes a chunk of bytes; the inputs queue up in order. A sequence split
  // across chunks is carried over.
  void feed(std::string_view bytes);

  // True while the decoder is inside an escape sequence or a UTF-8 character
  // that more bytes may complete.
  bool partial() const {
    return state_ != State::Ground || utf8_needed_ != 0 || mouse_fields_left_ != 0 ||
           mouse_continuations_ != 0;
  }

  // No more bytes came in time: a lone ESC (the Escape key) or a cut-off
  // sequence is dropped, and decoding starts afresh.
  void expire_partial();

  bool has_input() const { return !inputs_.empty(); }
  Input take();

 private:
  enum class State {
    Ground,
    Escape,              // after ESC
    EscapeIntermediate,  // ESC followed by bytes 0x20..0x2F
    ControlSequence,     // CSI: parameters, intermediates, then a final byte
    SingleShift,         // SS2 / SS3: one final character follows
    String,              // OSC, DCS, APC, PM, SOS: up to ST or BEL
    StringEscape,        // ESC seen inside a string: '\' ends it
  };

  void take_byte(unsigned char byte);
  // The three raw bytes (button, column, row) after ESC [ M; true when the
  // byte was one of them.
  bool take_mouse_byte(unsigned char byte);
  void take_code_point(char32_t ch);
  void take_in_ground(char32_t ch);
  void take_after_escape(char32_t ch);
  void take_in_control_sequence(char32_t ch);
  void take_in_string(char32_t ch);
  // A C0 or C1 control outside any sequence.
  void take_control(char32_t ch);
  void push(InputKind kind, Key key = {});
  void push_key(KeyKind kind, std::uint8_t code = 0) { push(InputKind::Key, Key{kind, code}); }

  bool utf8_;
  State state_ = State::Ground;
  bool after_cr_ = false;  // the last input was a CR: a LF right after it is the same Enter
  char32_t utf8_value_ = 0;
  int utf8_needed_ = 0;
  char32_t utf8_minimum_ = 0;
  bool sequence_has_parameters_ = false;  // a CSI had bytes before its final one
  // An X10 mouse report (ESC [ M and three bytes) still being skipped: the
  // fields left, and the continuation bytes of a field sent as UTF-8.
  int mouse_fields_left_ = 0;
  int mouse_continuations_ = 0;
  std::deque<Input> inputs_;
};

}  // namespace zeld
