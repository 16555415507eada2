// Where a line ends, and where a file's content ends: the one rule that the line reader's usual
// and piecewise paths and the line counter all follow. A reader finds the next CR, LF, NUL or SUB
// (line_scan::FindSpecialByte), asks LineEndRule::At what that byte does, takes it and, when it
// comes right after, its companion, and tells the rule each byte it took.
#pragma once

#include "platform/line_scan.h"

namespace recipesort {

// How a file open for reading ends its lines.
enum class LineEnds {
  // A CR ends a line, with an LF right after it; any other LF is part of the line. The first SUB
  // ends the content. DELP.CFG, the sorted files and MM2PLOUT are read so.
  kCarriageReturn,
  // A capture's: as kCarriageReturn, but every LF that follows no CR ends a line as CR LF does,
  // so that LF, CR LF, CR and mixed files (joined ones) all read line by line; and a SUB ends the
  // content only when nothing but SUB, CR, LF, blank and NUL follows it up to the end of the
  // file: any other SUB, such as the end mark of a file joined to another, is passed over.
  kCapture,
};

// Which line-end bytes have been read from a file so far.
struct LineEndBytesMet {
  bool carriage_return = false;
  bool line_feed = false;
};

// How many of the line ends read from a capture so far were an LF alone.
enum class LoneLineFeeds { kNone, kSome, kEvery };

// What one of the bytes that stop the copying of a line (CR, LF, NUL, SUB) does to the line.
struct LineBreak {
  enum class Effect {
    kEndsLine,     // the line ends before this byte, and the byte is part of the line end
    kStaysInLine,  // the byte is part of the line
    kDropped,      // the byte is taken and kept nowhere (NUL)
    kEndsContent,  // the line ends and nothing after this byte is ever read (SUB)
    // As kEndsContent when only bytes for which FollowsLastSub holds come after it up to the
    // end of the file; otherwise as kDropped (a capture's SUB). The reader looks ahead.
    kEndsContentWhenLast,
  };
  static constexpr int kNoCompanion = 0x100;  // no byte equals it

  Effect effect;
  // The byte that, when it comes directly after this one, is taken along with it, into the line
  // end or into the line as `effect` says: the LF of a CR LF, the CR of an LF CR inside a line.
  int companion = kNoCompanion;
};

// True for the bytes that may follow a capture's SUB that still ends the content.
inline bool FollowsLastSub(char byte) {
  return byte == line_scan::kSub || byte == line_scan::kCr || byte == line_scan::kLf ||
         byte == ' ' || byte == line_scan::kNul;
}

// The line-end rule of one file, with what it has to remember of the bytes taken so far.
class LineEndRule {
 public:
  explicit LineEndRule(LineEnds line_ends = LineEnds::kCarriageReturn)
      : capture_(line_ends == LineEnds::kCapture) {}

  // What `special` (a CR, LF, NUL or SUB) met now does to the line under way. Changes nothing:
  // a reader that cannot take the byte yet may ask again.
  LineBreak At(char special) const {
    switch (special) {
      case line_scan::kCr:
        return {LineBreak::Effect::kEndsLine, line_scan::kLf};
      case line_scan::kLf:
        if (capture_) return {LineBreak::Effect::kEndsLine};
        return {LineBreak::Effect::kStaysInLine, line_scan::kCr};
      case line_scan::kSub:
        return {capture_ ? LineBreak::Effect::kEndsContentWhenLast
                         : LineBreak::Effect::kEndsContent};
      default:
        return {LineBreak::Effect::kDropped};
    }
  }

  // Notes a byte taken from the file that At was asked about, or a byte of a number item. In a
  // capture every CR taken so ends a line, and every LF is a line end of its own.
  void Take(char byte) {
    if (byte == line_scan::kCr) {
      met_cr_ = true;
    } else if (byte == line_scan::kLf) {
      met_lf_ = true;
      lone_line_feed_ = lone_line_feed_ || capture_;
    }
  }
  // Notes the companion (a CR or an LF) taken right after the byte At was asked about: the LF
  // of a CR LF is no line end of its own.
  void TakeCompanion(char byte) {
    if (byte == line_scan::kCr) {
      met_cr_ = true;
    } else {
      met_lf_ = true;
    }
  }

  LineEndBytesMet BytesMet() const { return {met_cr_, met_lf_}; }
  // In a capture: whether no line end read so far was an LF alone, some were, or every one was.
  LoneLineFeeds LoneLineFeedEnds() const {
    if (!lone_line_feed_) return LoneLineFeeds::kNone;
    return met_cr_ ? LoneLineFeeds::kSome : LoneLineFeeds::kEvery;
  }

 private:
  bool capture_;
  bool lone_line_feed_ = false;
  bool met_cr_ = false;
  bool met_lf_ = false;
};

}  // namespace recipesort
