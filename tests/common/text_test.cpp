// Tests of the blank trimming, the runs of one byte and the byte test of eight bytes that the line
// tests of both passes use: all work a word of eight bytes at a time, so every length around a
// word's end, and every place in a word, is tried.
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace recipesort {
namespace {

TEST(LeadingBlanks, FindsTheFirstOtherByteWhereverTheIndentEnds) {
  // Bytes that differ from a blank in one bit, or in the high bit, must end the indent too.
  for (const char other : {'x', '!', '\0', '\xA0', '0', '\t'}) {
    for (std::size_t indent = 0; indent <= 24; ++indent) {
      for (std::size_t rest = 0; rest <= 10; ++rest) {
        const std::string line = std::string(indent, ' ') + other + std::string(rest, ' ');
        EXPECT_EQ(LeadingBlanks(line), indent) << "indent " << indent << ", rest " << rest;
        EXPECT_EQ(TrimLeadingBlanks(line), std::string_view(line).substr(indent));
      }
    }
  }
}

TEST(LeadingBlanks, ALineOfBlanksIsAllIndentAndTrimsToNothing) {
  for (std::size_t length = 0; length <= 24; ++length) {
    const std::string line(length, ' ');
    EXPECT_EQ(LeadingBlanks(line), length);
    EXPECT_TRUE(TrimLeadingBlanks(line).empty());
  }
}

TEST(LeadingBlanks, LooksNoFurtherThanTheView) {
  // The bytes after the view are blanks: a word read past its end would count them.
  const std::string text = "   x" + std::string(16, ' ');
  EXPECT_EQ(LeadingBlanks(std::string_view(text).substr(4, 5)), 5U);
  EXPECT_EQ(LeadingBlanks(std::string_view(text).substr(0, 3)), 3U);
}

TEST(LeadingRun, CountsAnyByteAsLeadingBlanksCountsBlanks) {
  // The run ends at the first other byte wherever it falls against a word's end, and a byte that
  // differs from the run's byte in one bit ends it too.
  for (const char run : {'-', ' ', '\0', '\xFF'}) {
    const char other = static_cast<char>(run ^ 1);
    for (std::size_t length = 0; length <= 24; ++length) {
      for (std::size_t rest = 0; rest <= 10; ++rest) {
        const std::string line = std::string(length, run) + other + std::string(rest, run);
        EXPECT_EQ(LeadingRun(line, run), length) << "length " << length << ", rest " << rest;
      }
      EXPECT_EQ(LeadingRun(std::string(length, run), run), length);
    }
  }
  EXPECT_EQ(LeadingRun(std::string(79, '-'), ' '), 0U);
}

// The byte is found in each of the eight places, and only there: bytes one above or below it, or
// differing in the high bit, never count, whatever stands around them.
TEST(EightBytesHold, FindsTheByteInEachPlaceAndNothingElse) {
  for (const char wanted : {'R', '\0', '\x80', '\xff', ' '}) {
    const auto near = [wanted](int step) { return static_cast<char>(wanted + step); };
    for (const char filler : {near(1), near(-1), static_cast<char>(wanted ^ '\x80'), '\0'}) {
      if (filler == wanted) continue;
      const std::string none(9, filler);
      EXPECT_FALSE(EightBytesHold(none.data(), wanted)) << int{wanted} << " among " << int{filler};
      for (std::size_t place = 0; place < 9; ++place) {
        std::string bytes = none;
        bytes[place] = wanted;
        EXPECT_EQ(EightBytesHold(bytes.data(), wanted), place < 8)
            << int{wanted} << " at " << place << " among " << int{filler};
      }
    }
  }
}

}  // namespace
}  // namespace recipesort
