// The transcript device, used when the standard streams are not both terminals (or the terminal
// cannot address the cursor): every screen a person would have looked at is written as plain
// text, and typed lines and keys come from the input one line or one byte at a time. It never
// waits on a closed input.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "console/device.h"
#include "platform/signals.h"
#include "platform/write_all.h"
#include "screen/line_editor.h"

namespace recipesort {

namespace {

class TranscriptDevice final : public Device {
 public:
  // From a terminal (TERM=dumb, say) a key is a whole line: the terminal passes on nothing
  // before Enter, and the Enter must not answer the next wait.
  TranscriptDevice(int input, int output)
      : input_(input), output_(output), keys_as_lines_(isatty(input) == 1) {
    PassOverRoutinePresents(kEveryRoutinePresent);
  }

  // Only urgent presents (the fatal stop's message) make a snapshot; the others would flood
  // the transcript with every line count, and the routine ones are not even called.
  void Present(const Screen& screen, bool urgent) override {
    if (urgent) WriteSnapshot(screen);
  }
  void WaitForKey(const Screen& screen) override {
    WriteSnapshot(screen);
    for (int byte = ReadByte(); keys_as_lines_ && byte >= 0 && byte != '\n'; byte = ReadByte()) {
    }
  }
  bool ReadTypedLine(Screen& screen, std::string& line) override;
  void PlayTones(const Screen&, std::span<const Tone>) override {}
  bool IsInteractive() const override { return false; }
  int OutputError() const override { return output_error_; }
  void Restore(const Screen& screen) override {
    if (restored_) return;
    restored_ = true;
    WriteSnapshot(screen);
  }

 private:
  // The next byte of the input, or -1 at its end (or when a termination signal arrived).
  int ReadByte();
  void WriteSnapshot(const Screen& screen);

  int input_;
  int output_;
  std::array<char, 4096> buffer_{};
  std::size_t buffer_position_ = 0;
  std::size_t buffer_length_ = 0;
  bool keys_as_lines_;
  bool input_closed_ = false;
  bool output_broken_ = false;
  int output_error_ = 0;
  bool restored_ = false;
};

int TranscriptDevice::ReadByte() {
  while (buffer_position_ == buffer_length_) {
    if (input_closed_ || output_error_ != 0 || PendingSignal() != 0) return -1;
    if (WaitForInput(input_, -1) == InputWait::kSignal) {
      TakeWindowChange();  // nothing to redraw here
      continue;
    }
    const ssize_t count = read(input_, buffer_.data(), buffer_.size());
    if (count > 0) {
      buffer_position_ = 0;
      buffer_length_ = static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      input_closed_ = true;
    }
  }
  return static_cast<unsigned char>(buffer_[buffer_position_++]);
}

bool TranscriptDevice::ReadTypedLine(Screen& screen, std::string& line) {
  WriteSnapshot(screen);
  LineEditor editor(screen);
  int byte = ReadByte();
  if (byte < 0) {
    line.clear();
    return false;
  }
  // The editor keeps what fits; the rest of a longer line is read and dropped, and so is a CR
  // at its end.
  std::string typed;
  std::size_t length = 0;
  int last = 0;
  for (; byte >= 0 && byte != '\n'; byte = ReadByte(), ++length) {
    if (typed.size() <= LineEditor::kLongestLine) typed.push_back(static_cast<char>(byte));
    last = byte;
  }
  if (last == '\r' && typed.size() == length) typed.pop_back();
  editor.Type(typed);
  line = editor.Text();
  return true;
}

void TranscriptDevice::WriteSnapshot(const Screen& screen) {
  if (output_broken_) return;
  // A failure means nobody can read the transcript any more: the console ends the run at its next
  // look. A write given up for a signal would only block again: the signal ends the run.
  if (const int error = WriteAll(output_, screen.Snapshot()); error != 0) {
    output_broken_ = true;
    if (PendingSignal() == 0) output_error_ = error;
  }
}

}  // namespace

std::unique_ptr<Device> MakeTranscriptDevice(int input, int output) {
  return std::make_unique<TranscriptDevice>(input, output);
}

}  // namespace recipesort
