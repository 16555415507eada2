// The message parts that both capture generators write around their recipes.
#include "bench/echomail.h"

#include <charconv>
#include <system_error>

#include "bench/recipe_formats.h"
#include "bench/words.h"

namespace recipesort::bench {

namespace {

// Builds the message text around the recipes from draws of a Dice and hands it line by line to a
// CaptureWriter, which gathers it in memory and writes it in blocks of about a megabyte. The order
// and number of draws fix the output: one draw added, dropped or moved changes what follows for
// the same seed. Finish must come last, because nothing else writes out a partly filled buffer.
constexpr std::size_t kChatterWidth = 72;
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

// The whole text must be digits: "12x" fails because the parse stops before the end, and an empty
// text, a sign or an overflow fails too.
bool ParseCount(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

CaptureWriter::CaptureWriter(std::FILE* stream, std::size_t line_limit)
    : stream_(stream), line_limit_(line_limit) {
  // The spare 4096 bytes let the line that crosses the flush size fit without a reallocation,
  // unless it is longer than that.
  buffer_.reserve(kFlushSize + 4096);
}

void CaptureWriter::Line(std::string_view text) {
  // Past the limit, lines are dropped silently and the counts stay put.
  if (Full()) return;
  buffer_.append(text);
  buffer_.append("\r\n");
  ++lines_written_;
  // Counts bytes accepted, CR LF included, even while they still wait in the buffer.
  bytes_written_ += text.size() + 2;
  if (buffer_.size() >= kFlushSize) Flush();
}

void CaptureWriter::Lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Line(line);
}

bool CaptureWriter::Finish() {
  Flush();
  // fwrite may only have filled the stream's own buffer, so a full disk can show up first in this
  // fflush.
  return std::fflush(stream_) == 0 && !failed_;
}

void CaptureWriter::Flush() {
  if (!buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) {
    // Never reset, so one failed block makes Finish return false even if later blocks succeed.
    failed_ = true;
  }
  buffer_.clear();
}

Person MakePerson(Dice& dice) {
  // Braces evaluate their elements from left to right, so the first name is always drawn before
  // the last.
  return {dice.Pick(kFirstNames), dice.Pick(kLastNames)};
}

std::vector<std::string> Paragraph(Dice& dice, std::size_t sentence_count, std::string_view title,
                                   std::string_view name, std::string_view indent) {
  std::vector<std::string> sentences;
  for (std::size_t index = 0; index < sentence_count; ++index) {
    sentences.push_back(FillIn(dice, dice.Pick(kChatter), title, name));
  }
  // The indent counts towards the width: a five-character quote mark leaves 67 for the text. It
  // must not exceed 72, as the subtraction is unsigned.
  return Wrap(sentences, kChatterWidth - indent.size(), indent);
}

void WriteQuote(Dice& dice, CaptureWriter& capture, const Person& quoted, std::string_view title,
                std::span<const std::string_view> quoted_headers) {
  const std::string mark = dice.Percent(70) ? quoted.QuoteMark() : "> ";
  std::vector<std::string> lines = Paragraph(dice, dice.Between(1, 3), title, quoted.first, mark);
  if (dice.Percent(10)) lines.push_back(mark + std::string(dice.Pick(quoted_headers)));
  capture.Lines(lines);
  capture.Line("");
}

void WriteTearLine(Dice& dice, CaptureWriter& capture) {
  capture.Line("--- " + std::string(dice.Pick(kMailers)));
}

// Each pick is its own statement: the order in which the operands of + are evaluated is not
// fixed, and the capture must not depend on the compiler.
void WriteOrigin(Dice& dice, CaptureWriter& capture) {
  const std::string_view board = dice.Pick(kBoards);
  const std::size_t net = dice.Between(100, 399);
  const std::size_t node = dice.Between(1, 999);
  capture.Line(" * Origin: " + std::string(board) + " (1:" + std::to_string(net) + "/" +
               std::to_string(node) + ")");
}

void WriteSignature(Dice& dice, CaptureWriter& capture, const Person& from) {
  capture.Line(dice.Pick(kClosings));
  capture.Line(from.first);
  capture.Line("");
  if (dice.Percent(40)) capture.Line(" ... " + std::string(dice.Pick(kTaglines)));
}

bool ReadSizeAndSeed(int argc, char** argv, std::string_view usage, std::uint64_t& size,
                     std::uint64_t& seed) {
  seed = 1;
  // The tests run in order, so argv[1] and argv[2] are read only once argc shows that they exist.
  if (argc < 2 || argc > 3 || !ParseCount(argv[1], size) || size == 0 ||
      (argc == 3 && !ParseCount(argv[2], seed))) {
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return false;
  }
  return true;
}

}  // namespace recipesort::bench
