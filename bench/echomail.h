// What the capture generators share: a writer that collects CR LF lines and writes them in large
// blocks, and the parts of an echomail message around the recipes (people, chatter, quotations,
// signatures, tear and origin lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/dice.h"

namespace recipesort::bench {

// Collects lines, up to a fixed count when one is given, and writes them to a stream in large
// blocks.
class CaptureWriter {
 public:
  explicit CaptureWriter(std::FILE* stream,
                         std::size_t line_limit = std::numeric_limits<std::size_t>::max());

  bool Full() const { return lines_written_ == line_limit_; }

  // True when the line just written is followed by at least one more line of the capture: only
  // then does the program examine it (the last line of a file is counted but never examined).
  bool LastLineExamined() const { return lines_written_ < line_limit_; }

  std::size_t BytesWritten() const { return bytes_written_; }

  void Line(std::string_view text);
  void Lines(const std::vector<std::string>& lines);
  bool Finish();

 private:
  void Flush();

  std::FILE* stream_;
  std::size_t line_limit_;
  std::size_t lines_written_ = 0;
  std::size_t bytes_written_ = 0;
  std::string buffer_;
  bool failed_ = false;
};

struct Person {
  std::string_view first;
  std::string_view last;

  std::string FullName() const { return std::string(first) + " " + std::string(last); }
  // " AB> ", the mark of a quotation from this person.
  std::string QuoteMark() const { return std::string{' ', first.front(), last.front(), '>', ' '}; }
};

Person MakePerson(Dice& dice);

// Sentences of chatter about `title`, addressed to `name`, wrapped after `indent`.
std::vector<std::string> Paragraph(Dice& dice, std::size_t sentence_count, std::string_view title,
                                   std::string_view name, std::string_view indent);

// A quotation of `quoted`, now and then with one of `quoted_headers` among the quoted lines: the
// quotation marks keep such a line from starting a recipe.
void WriteQuote(Dice& dice, CaptureWriter& capture, const Person& quoted, std::string_view title,
                std::span<const std::string_view> quoted_headers);
void WriteSignature(Dice& dice, CaptureWriter& capture, const Person& from);
void WriteTearLine(Dice& dice, CaptureWriter& capture);
void WriteOrigin(Dice& dice, CaptureWriter& capture);

// The command line "SIZE [SEED]": false, with `usage` on standard error, unless SIZE is a
// positive whole number and SEED, when given, a whole number. The seed is 1 by default.
bool ReadSizeAndSeed(int argc, char** argv, std::string_view usage, std::uint64_t& size,
                     std::uint64_t& seed);

}  // namespace recipesort::bench
