// The console: the screen operations with their range checks, the key wait and the typed item,
// and the one ending path of the program (normal end, fatal stop, signal).
#include "console/console.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/signals.h"

namespace recipesort {

namespace {

// Screen calls change screen_ first and then hand it to the device with a non-urgent Present, so
// the device may skip a draw without losing anything from the model. Bad arguments, failures and
// signals all leave by an ending that closes the channels, restores the device and throws
// ProgramEnd; the caller gets no return value. Signals are acted on only where PollSignals runs,
// which here is after key and line input and at the normal end. stopping_ tells FatalStop whether
// an ending is already under way.
constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

bool InRange(int value, int lowest, int highest) {
  return value >= lowest && value <= highest;
}

bool IsBlankOrTab(char character) {
  return character == ' ' || character == '\t';
}

bool OnlyBlanksAndTabs(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Four upper-case hexadecimal digits.
std::string HexAddress(std::uint16_t address) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string digits(4, '0');
  // Fills from the right, lowest four bits first: 0x0035 yields 5, 3, 0, 0 and so reads "0035".
  // Small addresses keep their leading zeros.
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    *digit = kHexDigits[address & 0xFU];
    address = static_cast<std::uint16_t>(address >> 4U);
  }
  return digits;
}

// "File not found in module recipesort at address 0035"
std::string FatalMessageLine(Failure failure) {
  std::string line(FailureMessage(failure));
  line += " in module ";
  line += kModuleName;
  line += " at address ";
  line += HexAddress(FailureAddress(failure));
  return line;
}

// The advice as the screen shows it, in rows of at most 80 columns broken between words (a word
// longer than a row is broken inside it); control bytes of a typed name show as blanks.
std::vector<std::string> AdviceRows(std::string_view advice) {
  const auto width = static_cast<std::size_t>(kScreenColumns);
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t start = 0; start <= advice.size();) {
    const std::size_t end = std::min(advice.find(' ', start), advice.size());
    std::string word(advice.substr(start, end - start));
    start = end + 1;
    for (char& byte : word) {
      if (static_cast<unsigned char>(byte) < ' ') byte = ' ';
    }
    if (!row.empty() && row.size() + 1 + word.size() <= width) {
      row += " " + word;
      continue;
    }
    if (!row.empty()) rows.push_back(std::move(row));
    for (; word.size() > width; word.erase(0, width)) rows.push_back(word.substr(0, width));
    row = std::move(word);
  }
  rows.push_back(std::move(row));
  return rows;
}

}  // namespace

TextItem ParseTextItem(std::string_view typed_line) {
  std::size_t start = 0;
  while (start < typed_line.size() && IsBlankOrTab(typed_line[start])) ++start;
  const std::string_view rest = typed_line.substr(start);
  TextItem result;
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t closing = rest.find('"', 1);
    // Without a closing quote the rest of the line is the item, commas and trailing blanks
    // included, and no redo is asked for.
    if (closing == std::string_view::npos) {
      result.item = rest.substr(1);
    } else {
      // For "A,B" in quotes, closing is 4 and the three characters from 1 are taken, so a comma
      // inside quotes is kept.
      result.item = rest.substr(1, closing - 1);
      result.redo = !OnlyBlanksAndTabs(rest.substr(closing + 1));
    }
    return result;
  }
  const std::size_t comma = rest.find(',');
  std::string_view item = rest.substr(0, comma);
  // For an item that is empty or all blanks, find_last_not_of gives npos and adding 1 wraps to 0,
  // so everything is removed. For AB and two blanks it gives 1 + 1 = 2, and two characters go. A
  // trailing tab stays.
  item.remove_suffix(item.size() - std::min(item.size(), item.find_last_not_of(' ') + 1));
  result.item = item;
  result.redo = comma != std::string_view::npos;
  return result;
}

Console::Console(Device& device, FileSystem& system)
    : device_(device),
      files_(*this, kDefaultReadBufferSize, kDefaultWriteBufferSize, system, device.Keyboard()) {}

void Console::ClearScreen() {
  screen_.ClearScreen();
  Refresh();
}

void Console::SetCursorShape(bool visible, int first_line, int last_line) {
  // Both ends are allowed. FatalStop throws, so a bad value never reaches screen_.
  if (!InRange(first_line, 0, 31) || !InRange(last_line, 0, 31)) {
    FatalStop(Failure::kIllegalFunctionCall);
  }
  screen_.SetCursorShape(CursorShape{visible, first_line, last_line});
}

void Console::SetCursorVisible(bool visible) {
  CursorShape shape = screen_.Shape();
  shape.visible = visible;
  screen_.SetCursorShape(shape);
}

void Console::PrintText(std::string_view text, bool line_end) {
  screen_.PrintText(text, line_end);
  Refresh();
}

void Console::PrintInteger(std::int64_t number, bool line_end) {
  screen_.PrintInteger(number, line_end);
  Refresh();
}

void Console::PrintCount4(std::int64_t number) {
  screen_.PrintCount4(number);
  Refresh();
}

void Console::WaitForKey() {
  device_.WaitForKey(screen_);
  PollSignals();
}

void Console::WaitForKeyWithNothingLeft() {
  device_.WaitForKey(screen_);
  if (PendingSignal() == SIGINT) ClearPendingSignal();
  PollSignals();
}

std::string Console::ReadTextItem(std::string_view prompt) {
  std::string line;
  for (;;) {
    screen_.PrintText(prompt, false);
    screen_.PrintText("? ", false);
    const bool typed = device_.ReadTypedLine(screen_, line);
    typing_ended_ = typing_ended_ || !typed;
    PollSignals();
    screen_.LineEnd();
    Refresh();
    TextItem parsed = ParseTextItem(line);
    if (!parsed.redo) return std::move(parsed.item);
    // A closed input cannot type the line again: it answers with an empty item.
    if (!typed) return {};
    screen_.LineEnd();
    screen_.PrintText(kRedoFromStart, true);
  }
}

void Console::FatalStop(Failure failure) {
  // A failure met while the stop itself is under way (closing the files, say) ends at once.
  if (stopping_) {
    device_.Restore(screen_);
    throw ProgramEnd{kExitFatal};
  }
  stopping_ = true;
  const FailureCause& cause = files_.LastFailureCause();
  outcome_.error = FailureText(failure, cause);
  screen_.LineEnd();
  screen_.PrintText(FatalMessageLine(failure), true);
  // Below the message: which file it concerns and what to do.
  for (const std::string& row : AdviceRows(FailureAdvice(failure, cause))) {
    screen_.PrintText(row, true);
  }
  device_.Present(screen_, true);
  files_.AbandonOutputs();
  if (device_.IsInteractive()) {
    screen_.LineEnd();
    screen_.PrintText(kHitAnyKey, false);
    device_.Present(screen_, true);
    device_.DiscardTypeAhead();
    device_.WaitForKey(screen_);
    screen_.LineEnd();
  }
  device_.Restore(screen_);
  throw ProgramEnd{kExitFatal};
}

void Console::PollSignals() {
  if (const int signal_number = PendingSignal(); signal_number != 0) EndBySignal(signal_number);
  if (const int error = device_.OutputError(); error != 0 && !stopping_) {
    const OutputFailure failure = OutputFailureOf(error);
    EndEarly(failure.message, failure.status);
  }
}

void Console::EndProgram(int status) {
  PollSignals();  // a signal that arrived on the way here is how the run ended
  files_.CommitOutputs();
  device_.Restore(screen_);
  // The restore writes a transcript's last screen: when that fails, so does the run, though its
  // files are complete.
  if (const int error = device_.OutputError(); error != 0) {
    const OutputFailure failure = OutputFailureOf(error);
    outcome_.error += failure.message;
    throw ProgramEnd{failure.status};
  }
  throw ProgramEnd{status};
}

void Console::EndBySignal(int signal_number) {
  EndEarly(SignalText(signal_number), StatusForSignal(signal_number));
}

void Console::EndEarly(std::string_view message, int status) {
  stopping_ = true;
  if (!outcome_.error_ends_run) outcome_.error.clear();
  outcome_.error += message;
  files_.AbandonOutputs();
  device_.Restore(screen_);
  throw ProgramEnd{status};
}

}  // namespace recipesort
