// Turns the bytes that a terminal sends for its keys into keys. A pure machine: it is fed the
// bytes waiting so far and the time since the last of them arrived, and answers whether more
// bytes are needed, which key they make, or that they make a key it does not know.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace recipesort {

enum class KeyName {
  kCharacter,  // a printable character; its bytes (one, or a UTF-8 sequence) are in `text`
  kEnter,
  kBackspace,
  kDelete,
  kInsert,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kTab,
  kEscape,
  kDeleteToStart,   // Ctrl-U
  kDeleteToEnd,     // Ctrl-K
  kDeleteWordBack,  // Ctrl-W
  kInterrupt,       // Ctrl-C, which raw mode delivers as a byte
  kQuit,            // Ctrl-\, likewise
  kSuspend,         // Ctrl-Z, likewise
  kFunction,        // F1 to F12; the number is in `function_number`
  kControl,         // any other control byte
  kOther,           // a complete sequence that names no key of the table
};

struct Key {
  KeyName name = KeyName::kOther;
  std::string text;         // the bytes of a kCharacter
  int function_number = 0;  // 1 to 12 for kFunction
};

enum class DecodeStatus {
  kNeedMore,  // the bytes are the start of a longer sequence: wait for more (or for the timeout)
  kKey,       // `key` holds a known key
  kUnknown,   // the bytes make a whole key that the table does not name (key.name is kOther)
};

struct DecodedKey {
  DecodeStatus status = DecodeStatus::kNeedMore;
  Key key;
  std::size_t length = 0;  // bytes taken from the front of the input
};

// An Escape byte alone is the Escape key once this much time has passed without a following byte;
// an incomplete sequence is given up after the same time.
inline constexpr std::chrono::milliseconds kEscapeTimeout{50};

// The longest escape sequence taken as one key; a longer one is given up as unknown.
inline constexpr std::size_t kLongestSequence = 32;

// Decodes the first key of `bytes` (which must not be empty). `since_last_byte` is the time since
// the last of the bytes arrived; it decides a lone Escape and an incomplete sequence.
DecodedKey DecodeKey(std::string_view bytes, std::chrono::milliseconds since_last_byte);

// Where the first byte of `bytes` that is by itself the control key `name` stands (Ctrl-C for
// kInterrupt, say), or npos when there is none. Keys typed while a pass runs wait undecoded for
// the next key wait, but those that stand for a signal must act at once: this finds them among
// the waiting bytes by the same table that decodes them.
std::size_t FindControlKey(std::string_view bytes, KeyName name);

}  // namespace recipesort
