// The transcript device, used when the standard streams are not both terminals: every screen a
// person would have looked at is written as plain text, and typed lines and keys come from the
// input one line or one byte at a time. It never waits on a closed input.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "console/device.h"
#include "platform/signals.h"
#include "platform/write_all.h"

namespace recipesort {

namespace {

// A typed line longer than this keeps its first bytes; the rest of it is read and dropped.
constexpr std::size_t kLongestTypedLine = std::size_t{64} * 1024;

class TranscriptDevice final : public Device {
 public:
  TranscriptDevice(int input, int output) : input_(input), output_(output) {}

  // Only urgent presents (the fatal stop's message) make a snapshot; the others would flood
  // the transcript with every line count.
  void Present(const Screen& screen, bool urgent) override {
    if (urgent) WriteSnapshot(screen);
  }
  void WaitForKey(const Screen& screen) override {
    WriteSnapshot(screen);
    ReadByte();
  }
  bool ReadTypedLine(Screen& screen, std::string& line) override;
  void PlayTones(std::span<const Tone>) override {}
  bool IsInteractive() const override { return false; }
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
  bool input_closed_ = false;
  bool output_broken_ = false;
  bool restored_ = false;
};

int TranscriptDevice::ReadByte() {
  while (buffer_position_ == buffer_length_) {
    if (input_closed_ || PendingSignal() != 0) return -1;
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
  line.clear();
  int byte = ReadByte();
  if (byte < 0) return false;
  while (byte >= 0 && byte != '\n') {
    if (line.size() < kLongestTypedLine) line.push_back(static_cast<char>(byte));
    byte = ReadByte();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The echo shows control bytes (a tab, say) as blanks: the screen only ever gets printable
  // characters.
  std::string echo = line;
  for (char& character : echo) {
    if (static_cast<unsigned char>(character) < 32) character = ' ';
  }
  screen.WriteCharacters(echo);
  return true;
}

void TranscriptDevice::WriteSnapshot(const Screen& screen) {
  if (output_broken_) return;
  // A failure means nobody reads the transcript any more, and a write given up for a signal
  // would only block again: the transcript ends there, the run goes on.
  if (WriteAll(output_, screen.Snapshot()) != 0) output_broken_ = true;
}

}  // namespace

std::unique_ptr<Device> MakeTranscriptDevice(int input, int output) {
  return std::make_unique<TranscriptDevice>(input, output);
}

}  // namespace recipesort
