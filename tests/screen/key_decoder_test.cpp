// Tests of the key decoder: the synonyms table, control bytes, UTF-8 characters, sequences that
// arrive in pieces, and the lone-Escape timeout.
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

using std::chrono::milliseconds;

// Passes byte strings to DecodeKey with the time they have waited, and checks the status, the key
// and the number of bytes used. Both the waiting bytes and their age are arguments, so a test
// needs no clock and plays a sequence that arrives in pieces by passing a shorter view. One table
// of complete sequences serves two tests, first whole and then cut at every shorter length. The
// ages lie around one boundary: at 49 ms an unfinished sequence still needs more, at 50 ms it is
// settled.
constexpr milliseconds kJustArrived{0};

struct KeyCase {
  // The view is made from a literal and ends at the first zero byte, so a row cannot hold a NUL
  // key.
  std::string_view bytes;
  KeyName name;
  // Rows that give no number expect 0, and the test compares it for them too: a key that is no
  // function key must leave the number at 0.
  int function_number = 0;
};

// What each sequence means; the rows are grouped by key, so synonyms stand together.
const std::vector<KeyCase> kKeyCases = {
    {"\x1b[A", KeyName::kUp},
    {"\x1bOA", KeyName::kUp},
    {"\x1b[1;5A", KeyName::kUp},  // Ctrl-Up (xterm modifiers)
    {"\x1b[B", KeyName::kDown},
    {"\x1bOB", KeyName::kDown},
    {"\x1b[C", KeyName::kRight},
    {"\x1bOC", KeyName::kRight},
    {"\x1b[1;2C", KeyName::kRight},  // Shift-Right
    {"\x1b[D", KeyName::kLeft},
    {"\x1bOD", KeyName::kLeft},
    {"\x1b[H", KeyName::kHome},
    {"\x1bOH", KeyName::kHome},
    {"\x1b[1~", KeyName::kHome},
    {"\x1b[7~", KeyName::kHome},
    {"\x1b[F", KeyName::kEnd},
    {"\x1bOF", KeyName::kEnd},
    {"\x1b[4~", KeyName::kEnd},
    {"\x1b[8~", KeyName::kEnd},
    {"\x1b[2~", KeyName::kInsert},
    {"\x1b[3~", KeyName::kDelete},
    {"\x1b[3;5~", KeyName::kDelete},  // Ctrl-Delete
    {"\x1b[5~", KeyName::kPageUp},
    {"\x1b[6~", KeyName::kPageDown},
    {"\x1bOP", KeyName::kFunction, 1},
    {"\x1b[11~", KeyName::kFunction, 1},
    {"\x1b[[A", KeyName::kFunction, 1},
    {"\x1bOS", KeyName::kFunction, 4},
    {"\x1b[[E", KeyName::kFunction, 5},
    {"\x1b[15~", KeyName::kFunction, 5},
    {"\x1b[24~", KeyName::kFunction, 12},
    {"\x1bOM", KeyName::kEnter},
    {"\r", KeyName::kEnter},
    {"\n", KeyName::kEnter},
    {"\x7f", KeyName::kBackspace},
    {"\b", KeyName::kBackspace},
    {"\t", KeyName::kTab},
    {"\x01", KeyName::kHome},  // Ctrl-A
    {"\x05", KeyName::kEnd},   // Ctrl-E
    {"\x15", KeyName::kDeleteToStart},
    {"\x0b", KeyName::kDeleteToEnd},
    {"\x17", KeyName::kDeleteWordBack},
    {"\x03", KeyName::kInterrupt},
    {"\x1c", KeyName::kQuit},
    {"\x1a", KeyName::kSuspend},
    {"\x02", KeyName::kControl},
};

TEST(KeyDecoder, KnowsEverySequenceOfTheTable) {
  for (const KeyCase& test : kKeyCases) {
    // At age zero nothing can be settled by the timeout, so the bytes alone must complete the key.
    const DecodedKey decoded = DecodeKey(test.bytes, kJustArrived);
    EXPECT_EQ(decoded.status, DecodeStatus::kKey) << testing::PrintToString(test.bytes);
    EXPECT_EQ(decoded.key.name, test.name) << testing::PrintToString(test.bytes);
    EXPECT_EQ(decoded.key.function_number, test.function_number)
        << testing::PrintToString(test.bytes);
    // The length tells how many bytes belong to the key. If "\x1b[1;5A" gave 3 instead of 6, the
    // rest, ";5A", would be read as typed characters.
    EXPECT_EQ(decoded.length, test.bytes.size()) << testing::PrintToString(test.bytes);
  }
}

TEST(KeyDecoder, EveryProperPrefixOfASequenceNeedsMore) {
  for (const KeyCase& test : kKeyCases) {
    // Starts at 1, so empty input is not tried; rows of one byte have no proper prefix and are
    // passed over. "\x1b[15~" is cut to 1, 2, 3 and 4 bytes.
    for (std::size_t length = 1; length < test.bytes.size(); ++length) {
      const std::string_view prefix = test.bytes.substr(0, length);
      // 10 ms is well before the timeout. The row "\x1b[[A" matters here: its prefix "\x1b[[" must
      // not be taken as finished, although "[" can end an ordinary control sequence.
      EXPECT_EQ(DecodeKey(prefix, milliseconds{10}).status, DecodeStatus::kNeedMore)
          << testing::PrintToString(prefix);
    }
  }
}

TEST(KeyDecoder, TakesOnlyTheFirstKeyOfWhatWaits) {
  const DecodedKey arrow = DecodeKey("\x1b[Dabc", kJustArrived);
  EXPECT_EQ(arrow.key.name, KeyName::kLeft);
  // Escape, "[" and "D" are used; "abc" stays for later calls.
  EXPECT_EQ(arrow.length, 3U);
  const DecodedKey letter = DecodeKey("ab", kJustArrived);
  EXPECT_EQ(letter.key.name, KeyName::kCharacter);
  EXPECT_EQ(letter.key.text, "a");
  EXPECT_EQ(letter.length, 1U);
  // Escape typed twice: the first is a key of its own at once.
  const DecodedKey twice = DecodeKey("\x1b\x1b[A", kJustArrived);
  EXPECT_EQ(twice.key.name, KeyName::kEscape);
  // The three bytes left are a whole Up sequence, which a longer length here would spoil.
  EXPECT_EQ(twice.length, 1U);
}

// Escape and then a key typed within the timeout: both keys, one after the other.
TEST(KeyDecoder, EscapeFollowedQuicklyByAKeyGivesBoth) {
  struct EscapeThen {
    std::string_view bytes;
    KeyName second;
  };
  for (const EscapeThen& test : std::vector<EscapeThen>{{"\x1bx", KeyName::kCharacter},
                                                        {"\x1b\r", KeyName::kEnter},
                                                        {"\x1b\x7f", KeyName::kBackspace},
                                                        {"\x1b\xC3\xA9", KeyName::kCharacter},
                                                        {"\x1b\x1b", KeyName::kEscape}}) {
    // After 1 ms the timeout plays no part: the second byte alone shows that the Escape begins no
    // sequence.
    const DecodedKey escape = DecodeKey(test.bytes, milliseconds{1});
    EXPECT_EQ(escape.key.name, KeyName::kEscape) << testing::PrintToString(test.bytes);
    // ASSERT, because the next step cuts off exactly one byte and means nothing if the Escape took
    // more.
    ASSERT_EQ(escape.length, 1U) << testing::PrintToString(test.bytes);
    // The full 50 ms are needed for the last row, where a lone Escape remains and would otherwise
    // still need more. The other remainders are complete at any age.
    const DecodedKey next = DecodeKey(test.bytes.substr(1), milliseconds{50});
    EXPECT_EQ(next.key.name, test.second) << testing::PrintToString(test.bytes);
  }
}

// The limit itself counts as expired: 49 ms still waits and 50 ms gives the key.
TEST(KeyDecoder, LoneEscapeWaitsUntilTheTimeout) {
  EXPECT_EQ(DecodeKey("\x1b", milliseconds{0}).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b", milliseconds{49}).status, DecodeStatus::kNeedMore);
  const DecodedKey escape = DecodeKey("\x1b", milliseconds{50});
  EXPECT_EQ(escape.status, DecodeStatus::kKey);
  EXPECT_EQ(escape.key.name, KeyName::kEscape);
  EXPECT_EQ(escape.length, 1U);
}

// A lone Escape becomes a key at the timeout, but a longer beginning becomes kUnknown and takes
// its bytes along. "\x1b[1;" gives length 4, so "[1;" never turns up as typed text.
TEST(KeyDecoder, IncompleteSequenceIsGivenUpWholeAtTheTimeout) {
  for (const std::string_view bytes : {"\x1b[", "\x1b[1;", "\x1bO", "\x1b[["}) {
    EXPECT_EQ(DecodeKey(bytes, milliseconds{49}).status, DecodeStatus::kNeedMore)
        << testing::PrintToString(bytes);
    const DecodedKey given_up = DecodeKey(bytes, milliseconds{50});
    EXPECT_EQ(given_up.status, DecodeStatus::kUnknown) << testing::PrintToString(bytes);
    EXPECT_EQ(given_up.length, bytes.size()) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, UnknownSequencesAreOneKeyOfTheirWholeLength) {
  const std::vector<std::string_view> unknown = {
      "\x1b[99~",    // no such key
      "\x1b[?1;2c",  // a terminal's answer to a query
      "\x1b[200~",   // start of a bracketed paste
      "\x1bOZ",      // an application-mode key of no meaning here
  };
  for (const std::string_view bytes : unknown) {
    // Each of these has its final byte, so it is settled at once and need not wait for the
    // timeout.
    const DecodedKey decoded = DecodeKey(bytes, kJustArrived);
    EXPECT_EQ(decoded.status, DecodeStatus::kUnknown) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.key.name, KeyName::kOther) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.length, bytes.size()) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, BrokenControlSequenceEndsBeforeTheByteThatBrokeIt) {
  // The byte 0x03 cannot belong to a control sequence, so the three bytes before it are given up
  // at age zero and the interrupt is not delayed.
  const DecodedKey decoded = DecodeKey("\x1b[1\x03", kJustArrived);
  EXPECT_EQ(decoded.status, DecodeStatus::kUnknown);
  EXPECT_EQ(decoded.length, 3U);  // the Ctrl-C after it is read as a key of its own
}

TEST(KeyDecoder, OverlongSequenceIsGivenUp) {
  // Two bytes longer than the limit and digits to the end: with no final byte and no waiting time,
  // only the length can end it.
  const std::string bytes = "\x1b[" + std::string(kLongestSequence, '1');
  const DecodedKey decoded = DecodeKey(bytes, kJustArrived);
  EXPECT_EQ(decoded.status, DecodeStatus::kUnknown);
  EXPECT_EQ(decoded.length, bytes.size());
}

TEST(KeyDecoder, Utf8CharactersAreOneKeyAndMayArriveInPieces) {
  struct Utf8Case {
    std::string_view bytes;
    std::size_t length;
  };
  for (const Utf8Case& test :
       std::vector<Utf8Case>{{"\xC3\xA9", 2}, {"\xE2\x94\x80", 3}, {"\xF0\x9F\x8D\xB0", 4}}) {
    const DecodedKey whole = DecodeKey(test.bytes, kJustArrived);
    EXPECT_EQ(whole.key.name, KeyName::kCharacter);
    // The text holds the character's bytes unchanged, not a code point.
    EXPECT_EQ(whole.key.text, test.bytes);
    EXPECT_EQ(whole.length, test.length);
    for (std::size_t length = 1; length < test.bytes.size(); ++length) {
      // The lead byte tells how many bytes must follow, so "\xE2\x94\x80" needs more both after
      // one byte and after two.
      EXPECT_EQ(DecodeKey(test.bytes.substr(0, length), milliseconds{1}).status,
                DecodeStatus::kNeedMore);
    }
  }
}

TEST(KeyDecoder, BrokenUtf8GivesItsFirstByteAsACharacter) {
  // The literal is split because "a" is a hexadecimal digit: written together, "\xC3a" would be
  // one escape.
  const DecodedKey lone_lead = DecodeKey(
      "\xC3"
      "a",
      kJustArrived);
  EXPECT_EQ(lone_lead.key.name, KeyName::kCharacter);
  EXPECT_EQ(lone_lead.key.text, "\xC3");
  // 0xC3 calls for one continuation byte and "a" is none. Only the lead byte is used, so the "a"
  // is still read as its own key.
  EXPECT_EQ(lone_lead.length, 1U);
  const DecodedKey stray = DecodeKey("\x80", kJustArrived);
  EXPECT_EQ(stray.key.text, "\x80");
  // A character cut short with nothing after it is a different case from a broken one: at the
  // timeout it is kUnknown, not a character.
  EXPECT_EQ(DecodeKey("\xE2\x94", milliseconds{50}).status, DecodeStatus::kUnknown);
}

// The keys that stand for a signal are found among bytes that wait undecoded: the first byte
// that is that key by itself, wherever it stands.
TEST(FindControlKey, FindsTheFirstByteThatIsTheKey) {
  struct FindCase {
    std::string_view bytes;
    KeyName name;
    std::size_t expected;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  const std::vector<FindCase> cases = {
      {"ab\x03"
       "cd\x03",
       KeyName::kInterrupt, 2},
      {"\x03", KeyName::kInterrupt, 0},
      {"abc", KeyName::kInterrupt, kNone},
      {"", KeyName::kInterrupt, kNone},
      {"x\x1c", KeyName::kQuit, 1},
      {"\x03\x1a", KeyName::kQuit, kNone},
      {"name\x1a\x1a", KeyName::kSuspend, 4},
      {"\x1b[A\x1a", KeyName::kSuspend, 3},
      {"\x03\x1c", KeyName::kSuspend, kNone},
      {"a\nb\r", KeyName::kEnter, 1},  // a key of two bytes: the first of either
      {"a\rb\n", KeyName::kEnter, 1},
  };
  for (const FindCase& each : cases) {
    EXPECT_EQ(FindControlKey(each.bytes, each.name), each.expected)
        << testing::PrintToString(std::string(each.bytes));
  }
}

// Finding and decoding agree byte for byte: a byte found as a key decodes as that key, and a
// byte that decodes as a control key is found as it.
TEST(FindControlKey, AgreesWithTheDecoderOnEveryByte) {
  const KeyName names[] = {KeyName::kInterrupt, KeyName::kQuit, KeyName::kSuspend,
                           KeyName::kEnter,     KeyName::kTab,  KeyName::kCharacter};
  for (int value = 0; value < 128; ++value) {
    if (value == 0x1b) continue;  // Escape begins sequences: not a key by itself at once
    const std::string byte(1, static_cast<char>(value));
    const KeyName decoded = DecodeKey(byte, kJustArrived).key.name;
    for (const KeyName name : names) {
      const bool found = FindControlKey(byte, name) == 0;
      EXPECT_EQ(found, name == decoded && name != KeyName::kCharacter) << "byte " << value;
    }
  }
}

}  // namespace
}  // namespace recipesort
