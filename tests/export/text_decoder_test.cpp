// The text decoder: each charset's bytes as UTF-8, a recipe in UTF-8 taken as such, control bytes
// dropped and DC4 ending a paragraph; and the UTF-8 helpers by character.
#include "export/text_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/utf8.h"

namespace recipesort {
namespace {

struct CharsetCase {
  const char* charset;
  std::string bytes;
  std::string utf8;
};

class CharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetTest, DecodesToUtf8) {
  const CharsetCase& row = GetParam();
  std::optional<TextDecoder> decoder = TextDecoder::Open(row.charset);
  ASSERT_TRUE(decoder.has_value()) << row.charset;
  const std::vector<std::string> lines = {row.bytes};
  EXPECT_EQ(decoder->DecodeLines(lines), std::vector<std::string>{row.utf8}) << row.charset;
}

INSTANTIATE_TEST_SUITE_P(
    EachCharset, CharsetTest,
    ::testing::Values(
        // Code page 437: one half, degree, u umlaut, sharp s, a box line.
        CharsetCase{"CP437", "\xAB c \xF8 \x81 \xE1 \xC4",
                    "\xC2\xBD c \xC2\xB0 \xC3\xBC \xC3\x9F \xE2\x94\x80"},
        CharsetCase{"latin1", "\xBD c \xB0 \xFC \xDF", "\xC2\xBD c \xC2\xB0 \xC3\xBC \xC3\x9F"},
        CharsetCase{"cp850", "\xAB c \xF8 \x81 \xE1", "\xC2\xBD c \xC2\xB0 \xC3\xBC \xC3\x9F"},
        CharsetCase{"cp1252", "\x80 \x93quoted\x94 \xE9",
                    "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xC3\xA9"},
        // A byte that cp1252 leaves undefined becomes U+FFFD, and the rest is read on.
        CharsetCase{"cp1252", "a\x81z", "a\xEF\xBF\xBDz"},
        // utf-8 named: the bytes that are no UTF-8 become U+FFFD.
        CharsetCase{"utf-8", "caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xEF\xBF\xBD"},
        // latin1 gives C1 controls for 128 to 159; they are dropped as the C0 controls are.
        CharsetCase{"latin1",
                    "a\x85"
                    "b\x9F"
                    "c",
                    "abc"}));

TEST(TextDecoderTest, UnknownCharsetIsRefused) {
  EXPECT_FALSE(TextDecoder::Open("no-such-charset").has_value());
}

TEST(TextDecoderTest, RecipeInUtf8IsTakenAsUtf8WhateverTheCharset) {
  std::optional<TextDecoder> decoder = TextDecoder::Open();
  ASSERT_TRUE(decoder.has_value());
  // One multi-byte sequence anywhere in the recipe decides for all its lines.
  const std::vector<std::string> utf8_recipe = {"Cr\xC3\xA8me", "plain line"};
  EXPECT_EQ(decoder->DecodeLines(utf8_recipe), utf8_recipe);
  // The same bytes with one that is no UTF-8 are code page 437 throughout.
  const std::vector<std::string> mixed = {"Cr\xC3\xA8me", "\xAB"};
  EXPECT_EQ(decoder->DecodeLines(mixed),
            (std::vector<std::string>{"Cr\xE2\x94\x9C\xC2\xBFme", "\xC2\xBD"}));
}

TEST(TextDecoderTest, ControlBytesDroppedTabKeptDc4EndsParagraph) {
  std::optional<TextDecoder> decoder = TextDecoder::Open();
  ASSERT_TRUE(decoder.has_value());
  const std::vector<std::string> lines = {std::string("a\x01\tb\x7F\x1A", 6),
                                          std::string("first\x14second", 12),
                                          std::string("nul\0byte", 8)};
  EXPECT_EQ(decoder->DecodeLines(lines),
            (std::vector<std::string>{"a\tb", "first", "", "second", "nulbyte"}));
}

TEST(Utf8Test, ColumnsCountCharacters) {
  const std::string text =
      "\xC2\xBD"
      "bc\xC3\xA9"
      "e";  // ½bcée
  EXPECT_EQ(CharacterColumns(text, 2, 3), "bc\xC3\xA9");
  EXPECT_EQ(CharacterColumns(text, 5), "e");
  EXPECT_EQ(CharacterColumns(text, 6), "");
  EXPECT_EQ(CharacterCount(text), 5u);
}

TEST(Utf8Test, CutEndsAtACharactersEnd) {
  const std::string text = "ab\xE2\x82\xAC";  // ab€, 5 bytes
  EXPECT_EQ(CutAtCharacterEnd(text, 4), "ab");
  EXPECT_EQ(CutAtCharacterEnd(text, 5), text);
  EXPECT_EQ(CutAtCharacterEnd(text, 2), "ab");
}

TEST(Utf8Test, ValidityRejectsOverlongSurrogateAndCutSequences) {
  EXPECT_TRUE(IsMultiByteUtf8("\xF0\x9F\x8D\xB0"));
  EXPECT_FALSE(IsMultiByteUtf8("plain ascii"));
  for (const char* bad :
       {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\x80"}) {
    EXPECT_FALSE(IsMultiByteUtf8(bad)) << bad;
  }
  EXPECT_EQ(MendUtf8("a\xC3z"), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace recipesort
