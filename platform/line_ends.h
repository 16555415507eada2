// Where a line ends: the one rule that the line reader's usual and piecewise paths and the line
// counter all follow. A reader finds the next CR, LF, NUL or SUB (line_scan::FindSpecialByte),
// asks LineEndRule::At what that byte does, takes it and, when it comes right after, its
// companion, and tells the rule each byte it took.
#pragma once

#include "platform/line_scan.h"

namespace recipesort {

// How a file open for reading ends its lines.
enum class LineEnds {
  // A CR ends a line, with an LF right after it; any other LF is part of the line.
  kCarriageReturn,
  // As kCarriageReturn when the file's first CR or LF is a CR. When it is an LF, every LF that
  // follows no CR ends a line as CR LF would: text files of Linux end their lines so.
  kFirstLineEndDecides,
};

// Which line-end bytes have been read from a file so far.
struct LineEndBytesMet {
  bool carriage_return = false;
  bool line_feed = false;
};

// What one of the bytes that stop the copying of a line (CR, LF, NUL, SUB) does to the line.
struct LineBreak {
  enum class Effect {
    kEndsLine,     // the line ends before this byte, and the byte is part of the line end
    kStaysInLine,  // the byte is part of the line
    kDropped,      // the byte is taken and kept nowhere (NUL)
    kEndsContent,  // the line ends and nothing after this byte is ever read (SUB)
  };
  static constexpr int kNoCompanion = 0x100;  // no byte equals it

  Effect effect;
  // The byte that, when it comes directly after this one, is taken along with it, into the line
  // end or into the line as `effect` says: the LF of a CR LF, the CR of an LF CR inside a line.
  int companion = kNoCompanion;
};

// The line-end rule of one file, with what it has to remember of the bytes taken so far.
class LineEndRule {
 public:
  explicit LineEndRule(LineEnds line_ends = LineEnds::kCarriageReturn)
      : line_feed_may_end_(line_ends == LineEnds::kFirstLineEndDecides) {}

  // What `special` (a CR, LF, NUL or SUB) met now does to the line under way. Changes nothing:
  // a reader that cannot take the byte yet may ask again.
  LineBreak At(char special) const {
    switch (special) {
      case line_scan::kCr:
        return {LineBreak::Effect::kEndsLine, line_scan::kLf};
      case line_scan::kLf:
        if (LineFeedEnds()) return {LineBreak::Effect::kEndsLine};
        return {LineBreak::Effect::kStaysInLine, line_scan::kCr};
      case line_scan::kSub:
        return {LineBreak::Effect::kEndsContent};
      default:
        return {LineBreak::Effect::kDropped};
    }
  }

  // Notes a byte taken from the file: a byte At was asked about, its companion, or a byte of a
  // number item. The first LF taken before any CR makes LF a line end when the first line end
  // decides.
  void Take(char byte) {
    if (byte == line_scan::kLf) {
      line_feed_ends_ = LineFeedEnds();
      met_lf_ = true;
    }
    met_cr_ = met_cr_ || byte == line_scan::kCr;
  }

  LineEndBytesMet BytesMet() const { return {met_cr_, met_lf_}; }
  // True once an LF that follows no CR ends a line.
  bool LineFeedEndsLines() const { return line_feed_ends_; }

 private:
  // Whether an LF that follows no CR, met now, ends the line.
  bool LineFeedEnds() const {
    return line_feed_ends_ || (line_feed_may_end_ && !met_cr_ && !met_lf_);
  }

  bool line_feed_may_end_;
  bool line_feed_ends_ = false;
  bool met_cr_ = false;
  bool met_lf_ = false;
};

}  // namespace recipesort
