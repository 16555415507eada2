// The key decoder: control bytes, UTF-8 characters and the escape sequences of the common
// terminals, with every sequence that means the same key in one table.
#include "screen/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace recipesort {

namespace {

constexpr char kEscape = '\x1b';

struct KeySequence {
  std::string_view bytes;
  KeyName name;
  int function_number = 0;
};

// Every escape sequence that names a key. Rows without a comment are what xterm and its
// descendants (VTE, tmux, screen) send in their usual mode.
constexpr std::array kKeySequences = {
    KeySequence{"\x1b[A", KeyName::kUp},
    KeySequence{"\x1bOA", KeyName::kUp},  // application cursor keys (DECCKM)
    KeySequence{"\x1b[B", KeyName::kDown},
    KeySequence{"\x1bOB", KeyName::kDown},  // application cursor keys
    KeySequence{"\x1b[C", KeyName::kRight},
    KeySequence{"\x1bOC", KeyName::kRight},  // application cursor keys
    KeySequence{"\x1b[D", KeyName::kLeft},
    KeySequence{"\x1bOD", KeyName::kLeft},  // application cursor keys
    KeySequence{"\x1b[H", KeyName::kHome},
    KeySequence{"\x1bOH", KeyName::kHome},   // application cursor keys
    KeySequence{"\x1b[1~", KeyName::kHome},  // Linux console, tmux, screen
    KeySequence{"\x1b[7~", KeyName::kHome},  // rxvt
    KeySequence{"\x1b[F", KeyName::kEnd},
    KeySequence{"\x1bOF", KeyName::kEnd},   // application cursor keys
    KeySequence{"\x1b[4~", KeyName::kEnd},  // Linux console, tmux, screen
    KeySequence{"\x1b[8~", KeyName::kEnd},  // rxvt
    KeySequence{"\x1b[2~", KeyName::kInsert},
    KeySequence{"\x1b[3~", KeyName::kDelete},
    KeySequence{"\x1b[5~", KeyName::kPageUp},
    KeySequence{"\x1b[6~", KeyName::kPageDown},
    KeySequence{"\x1bOM", KeyName::kEnter},  // keypad Enter in application keypad mode
    KeySequence{"\x1bOP", KeyName::kFunction, 1},
    KeySequence{"\x1b[11~", KeyName::kFunction, 1},  // rxvt
    KeySequence{"\x1b[[A", KeyName::kFunction, 1},   // Linux console
    KeySequence{"\x1bOQ", KeyName::kFunction, 2},
    KeySequence{"\x1b[12~", KeyName::kFunction, 2},  // rxvt
    KeySequence{"\x1b[[B", KeyName::kFunction, 2},   // Linux console
    KeySequence{"\x1bOR", KeyName::kFunction, 3},
    KeySequence{"\x1b[13~", KeyName::kFunction, 3},  // rxvt
    KeySequence{"\x1b[[C", KeyName::kFunction, 3},   // Linux console
    KeySequence{"\x1bOS", KeyName::kFunction, 4},
    KeySequence{"\x1b[14~", KeyName::kFunction, 4},  // rxvt
    KeySequence{"\x1b[[D", KeyName::kFunction, 4},   // Linux console
    KeySequence{"\x1b[15~", KeyName::kFunction, 5},
    KeySequence{"\x1b[[E", KeyName::kFunction, 5},  // Linux console
    KeySequence{"\x1b[17~", KeyName::kFunction, 6},
    KeySequence{"\x1b[18~", KeyName::kFunction, 7},
    KeySequence{"\x1b[19~", KeyName::kFunction, 8},
    KeySequence{"\x1b[20~", KeyName::kFunction, 9},
    KeySequence{"\x1b[21~", KeyName::kFunction, 10},
    KeySequence{"\x1b[23~", KeyName::kFunction, 11},
    KeySequence{"\x1b[24~", KeyName::kFunction, 12},
};

struct ControlKey {
  std::uint8_t byte;
  KeyName name;
};

// The control bytes that name a key; the editing ones as line editors of shells have them.
constexpr std::array kControlKeys = {
    ControlKey{1, KeyName::kHome},  // Ctrl-A
    ControlKey{3, KeyName::kInterrupt},
    ControlKey{5, KeyName::kEnd},  // Ctrl-E
    ControlKey{'\b', KeyName::kBackspace},
    ControlKey{'\t', KeyName::kTab},
    ControlKey{'\n', KeyName::kEnter},
    ControlKey{11, KeyName::kDeleteToEnd},  // Ctrl-K
    ControlKey{'\r', KeyName::kEnter},
    ControlKey{21, KeyName::kDeleteToStart},   // Ctrl-U
    ControlKey{23, KeyName::kDeleteWordBack},  // Ctrl-W
    ControlKey{26, KeyName::kSuspend},         // Ctrl-Z
    ControlKey{28, KeyName::kQuit},            // Ctrl-backslash
    ControlKey{127, KeyName::kBackspace},
};

DecodedKey Known(KeyName name, std::size_t length, int function_number = 0) {
  DecodedKey decoded;
  decoded.status = DecodeStatus::kKey;
  decoded.key.name = name;
  decoded.key.function_number = function_number;
  decoded.length = length;
  return decoded;
}

DecodedKey Unknown(std::size_t length) {
  DecodedKey decoded;
  decoded.status = DecodeStatus::kUnknown;
  decoded.length = length;
  return decoded;
}

DecodedKey Character(std::string_view bytes) {
  DecodedKey decoded = Known(KeyName::kCharacter, bytes.size());
  decoded.key.text = bytes;
  return decoded;
}

DecodedKey NeedMore() {
  return DecodedKey{};
}

bool TimedOut(std::chrono::milliseconds since_last_byte) {
  return since_last_byte >= kEscapeTimeout;
}

// An incomplete sequence waits for more bytes until the timeout, then is given up whole.
DecodedKey Incomplete(std::string_view bytes, std::chrono::milliseconds since_last_byte) {
  if (TimedOut(since_last_byte) || bytes.size() >= kLongestSequence) return Unknown(bytes.size());
  return NeedMore();
}

DecodedKey LookUp(std::string_view sequence) {
  for (const KeySequence& known : kKeySequences) {
    if (known.bytes == sequence) return Known(known.name, sequence.size(), known.function_number);
  }
  return Unknown(sequence.size());
}

// A control sequence with modifiers, such as ESC [ 1 ; 5 C (Ctrl-Right) or ESC [ 3 ; 2 ~, names
// the same key as its form without them.
DecodedKey LookUpControlSequence(std::string_view sequence) {
  DecodedKey decoded = LookUp(sequence);
  if (decoded.status == DecodeStatus::kKey) return decoded;
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const std::size_t separator = parameters.find(';');
  if (separator == std::string_view::npos) return decoded;
  const std::string_view first = parameters.substr(0, separator);
  std::string plain = "\x1b[";
  if (first != "1" || sequence.back() == '~') plain += first;
  plain += sequence.back();
  decoded = LookUp(plain);
  decoded.length = sequence.size();
  return decoded;
}

// ESC [ parameters intermediates final, and the Linux console's ESC [ [ letter.
DecodedKey DecodeControlSequence(std::string_view bytes,
                                 std::chrono::milliseconds since_last_byte) {
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() < 4) return Incomplete(bytes, since_last_byte);
    return LookUp(bytes.substr(0, 4));
  }
  std::size_t index = 2;
  while (index < bytes.size() && bytes[index] >= 0x30 && bytes[index] <= 0x3F) ++index;
  while (index < bytes.size() && bytes[index] >= 0x20 && bytes[index] <= 0x2F) ++index;
  if (index == bytes.size()) return Incomplete(bytes, since_last_byte);
  if (bytes[index] < 0x40 || bytes[index] > 0x7E) return Unknown(index);  // broken off
  return LookUpControlSequence(bytes.substr(0, index + 1));
}

DecodedKey DecodeEscape(std::string_view bytes, std::chrono::milliseconds since_last_byte) {
  if (bytes.size() == 1) {
    return TimedOut(since_last_byte) ? Known(KeyName::kEscape, 1) : NeedMore();
  }
  const char second = bytes[1];
  if (second == '[') return DecodeControlSequence(bytes, since_last_byte);
  if (second == 'O') {
    if (bytes.size() < 3) return Incomplete(bytes, since_last_byte);
    return LookUp(bytes.substr(0, 3));
  }
  // Any other byte after it (Escape typed twice, or Escape and then a key typed quickly): the
  // Escape is a key of its own, and the next byte begins the next key.
  return Known(KeyName::kEscape, 1);
}

// The length of the UTF-8 sequence that a lead byte begins, or 1 for a byte that begins none.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool IsContinuation(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

DecodedKey DecodeUtf8(std::string_view bytes, std::chrono::milliseconds since_last_byte) {
  const std::size_t length = Utf8Length(static_cast<std::uint8_t>(bytes[0]));
  for (std::size_t index = 1; index < length; ++index) {
    if (index == bytes.size()) return Incomplete(bytes, since_last_byte);
    // A broken sequence: its first byte is taken as a character of its own.
    if (!IsContinuation(bytes[index])) return Character(bytes.substr(0, 1));
  }
  return Character(bytes.substr(0, length));
}

}  // namespace

std::size_t FindControlKey(std::string_view bytes, KeyName name) {
  std::size_t first = std::string_view::npos;
  for (const ControlKey& control : kControlKeys) {
    if (control.name == name) first = std::min(first, bytes.find(static_cast<char>(control.byte)));
  }
  return first;
}

DecodedKey DecodeKey(std::string_view bytes, std::chrono::milliseconds since_last_byte) {
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  if (bytes[0] == kEscape) return DecodeEscape(bytes, since_last_byte);
  for (const ControlKey& control : kControlKeys) {
    if (control.byte == first) return Known(control.name, 1);
  }
  if (first < 32) return Known(KeyName::kControl, 1);
  if (first < 128) return Character(bytes.substr(0, 1));
  return DecodeUtf8(bytes, since_last_byte);
}

}  // namespace recipesort
