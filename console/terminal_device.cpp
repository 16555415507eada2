// The terminal device: draws the screen model on a terminal's main screen by difference, reads
// keys in raw mode, lets the person type a line, rings the bell for the alert, and puts the
// terminal back as it found it. Also picks the device for the standard streams.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include "console/device.h"
#include "platform/signals.h"
#include "platform/write_all.h"
#include "screen/line_editor.h"
#include "screen/painter.h"

namespace recipesort {

namespace {

// Terminal sequences, named for what they do.
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";
constexpr std::string_view kBell = "\a";

// The pause before type-ahead is dropped at a fatal stop: a key already on its way must not sweep
// the message away unseen.
constexpr double kPauseBeforeDiscard = 0.25;

// Keys typed while a pass runs are kept up to this many bytes; the terminal holds the rest.
constexpr std::size_t kLongestTypeAhead = 4096;

// Non-urgent presents closer together than this are skipped (about 30 a second).
constexpr long kFrameNanoseconds = 33'000'000;

// A pass presents after every printed item, far more often than frames are drawn: the clock is
// read only at every this many non-urgent presents of a changed screen. Even at millions of items
// a second that looks far more often than once a frame.
constexpr int kPresentsPerClockRead = 32;

long NanosecondsBetween(const timespec& earlier, const timespec& later) {
  return (later.tv_sec - earlier.tv_sec) * 1'000'000'000L + (later.tv_nsec - earlier.tv_nsec);
}

// The frame check runs often while a pass prints, so it reads the cheapest clock there is.
timespec CoarseNow() {
  timespec now{};
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
  clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  return now;
}

class TerminalDevice final : public Device, public KeyboardWatch {
 public:
  TerminalDevice(int input, int output, const termios& saved_modes);
  ~TerminalDevice() override { Undo(); }
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const Screen& screen, bool urgent) override;
  void WaitForKey(const Screen& screen) override;
  bool ReadTypedLine(Screen& screen, std::string& line) override;
  void DiscardTypeAhead() override;
  void PlayTones(std::span<const Tone> tones) override;
  bool IsInteractive() const override { return true; }
  void Restore(const Screen& screen) override;

  int Descriptor() const override { return input_; }
  bool TakeKeys() override {
    TakeTypeAhead();
    return !input_closed_ && pending_.size() < kLongestTypeAhead;
  }

 private:
  void EnterRawMode(const termios& saved_modes);
  void Draw(const Screen& screen);
  void ReadSize();
  // The next key, or nothing when the input is closed or a termination signal has arrived.
  // Redraws the screen when the terminal's size changes meanwhile.
  std::optional<Key> NextKey(const Screen& screen);
  bool ReadMore();
  void TakeTypeAhead();
  // Whether a frame's time has passed since the last draw; reads the clock only now and then.
  bool IsFrameDue();
  void Undo();

  int input_;
  int output_;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  TerminalPainter painter_;
  std::vector<std::function<void()>> undo_steps_;  // run last first by Undo
  std::string pending_;                            // bytes read but not yet decoded
  std::chrono::steady_clock::time_point last_byte_time_{};
  bool input_closed_ = false;
  bool restored_ = false;
  const Screen* last_screen_ = nullptr;
  std::uint64_t drawn_generation_ = 0;
  bool drawn_once_ = false;
  timespec last_draw_{};
  int presents_until_clock_read_ = 0;  // non-urgent presents left before the clock is read
};

TerminalDevice::TerminalDevice(int input, int output, const termios& saved_modes)
    : input_(input), output_(output) {
  EnterRawMode(saved_modes);
  // The attributes, cursor style and visibility are put back whatever the program changed.
  undo_steps_.emplace_back([this] {
    std::string reset(kDefaultCursorStyle);
    reset += kShowCursor;
    reset += kResetAttributes;
    WriteAll(output_, reset);
  });
  // While a file is read, a Ctrl-C typed meanwhile must still end the run.
  WatchKeyboard(this);
  undo_steps_.emplace_back([] { WatchKeyboard(nullptr); });
  ReadSize();
  painter_.Invalidate();
}

void TerminalDevice::EnterRawMode(const termios& saved_modes) {
  termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(input_, TCSADRAIN, &raw) != 0) return;
  undo_steps_.emplace_back([this, saved_modes] { tcsetattr(input_, TCSADRAIN, &saved_modes); });
}

void TerminalDevice::Undo() {
  while (!undo_steps_.empty()) {
    const std::function<void()> step = std::move(undo_steps_.back());
    undo_steps_.pop_back();
    step();
  }
}

void TerminalDevice::ReadSize() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

void TerminalDevice::Draw(const Screen& screen) {
  const std::string bytes = painter_.Paint(screen, rows_, columns_);
  WriteAll(output_, bytes);
  drawn_generation_ = screen.Generation();
  drawn_once_ = true;
  last_draw_ = CoarseNow();
}

void TerminalDevice::Present(const Screen& screen, bool urgent) {
  last_screen_ = &screen;
  if (TakeWindowChange()) {
    ReadSize();
    painter_.Invalidate();
    urgent = true;
  }
  if (!urgent) {
    if (drawn_once_ && screen.Generation() == drawn_generation_) return;
    if (drawn_once_ && !IsFrameDue()) return;
    // While a pass runs nothing else reads the keyboard: look for a Ctrl-C at each frame.
    TakeTypeAhead();
  }
  Draw(screen);
}

bool TerminalDevice::IsFrameDue() {
  if (--presents_until_clock_read_ > 0) return false;
  presents_until_clock_read_ = kPresentsPerClockRead;
  return NanosecondsBetween(last_draw_, CoarseNow()) >= kFrameNanoseconds;
}

void TerminalDevice::TakeTypeAhead() {
  pollfd wait{input_, POLLIN, 0};
  while (!input_closed_ && pending_.size() < kLongestTypeAhead && poll(&wait, 1, 0) == 1 &&
         (wait.revents & POLLIN) != 0) {
    if (!ReadMore()) break;
  }
  // The keys before it are kept for the next key wait; the Ctrl-C ends the program.
  if (pending_.find('\x03') != std::string::npos) RecordSignal(SIGINT);
}

bool TerminalDevice::ReadMore() {
  std::array<char, 256> bytes{};
  const ssize_t count = read(input_, bytes.data(), bytes.size());
  if (count > 0) {
    pending_.append(bytes.data(), static_cast<std::size_t>(count));
    last_byte_time_ = std::chrono::steady_clock::now();
    return true;
  }
  if (count == 0 || (errno != EINTR && errno != EAGAIN)) input_closed_ = true;
  return false;
}

std::optional<Key> TerminalDevice::NextKey(const Screen& screen) {
  for (;;) {
    int timeout_ms = -1;
    if (!pending_.empty()) {
      const auto since_last_byte = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - last_byte_time_);
      const DecodedKey decoded = DecodeKey(pending_, since_last_byte);
      if (decoded.status != DecodeStatus::kNeedMore) {
        pending_.erase(0, decoded.length);
        if (decoded.key.name == KeyName::kInterrupt) RecordSignal(SIGINT);
        return decoded.key;
      }
      timeout_ms = static_cast<int>((kEscapeTimeout - since_last_byte).count());
      timeout_ms = std::max(timeout_ms, 1);
    }
    if (input_closed_ || PendingSignal() != 0) return std::nullopt;
    switch (WaitForInput(input_, timeout_ms)) {
      case InputWait::kReadable:
        ReadMore();
        break;
      case InputWait::kSignal:
        if (PendingSignal() != 0) return std::nullopt;
        Present(screen, true);  // a window change: draw again at the new size
        break;
      case InputWait::kTimeout:
        break;
    }
  }
}

void TerminalDevice::WaitForKey(const Screen& screen) {
  Present(screen, true);
  NextKey(screen);
}

bool TerminalDevice::ReadTypedLine(Screen& screen, std::string& line) {
  LineEditor editor(screen);
  Present(screen, true);
  for (;;) {
    const std::optional<Key> key = NextKey(screen);
    if (!key || key->name == KeyName::kInterrupt) {
      line = editor.Text();
      return !input_closed_ || !line.empty();
    }
    const bool entered = editor.Apply(*key);
    Present(screen, true);
    if (entered) {
      line = editor.Text();
      return true;
    }
  }
}

void TerminalDevice::DiscardTypeAhead() {
  SleepUnlessSignalled(kPauseBeforeDiscard);
  tcflush(input_, TCIFLUSH);
  pending_.clear();
}

void TerminalDevice::PlayTones(std::span<const Tone> tones) {
  if (tones.empty()) return;
  // The screen as it stands before the sweep (usually just cleared) is what the person sees
  // while it sounds.
  if (last_screen_ != nullptr) Draw(*last_screen_);
  WriteAll(output_, kBell);
  // A terminal has no speaker: the bell stands for the sweep, whose timing is kept. The call
  // returns when the last tone would start.
  double seconds = 0;
  for (std::size_t index = 0; index + 1 < tones.size(); ++index) seconds += tones[index].seconds;
  SleepUnlessSignalled(seconds);
}

void TerminalDevice::Restore(const Screen& screen) {
  if (restored_) return;
  restored_ = true;
  Draw(screen);
  Undo();
}

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int input, int output) {
  termios saved_modes{};
  if (tcgetattr(input, &saved_modes) != 0) return nullptr;
  return std::make_unique<TerminalDevice>(input, output, saved_modes);
}

std::unique_ptr<Device> MakeDeviceForStandardStreams() {
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
    if (std::unique_ptr<Device> terminal = MakeTerminalDevice(STDIN_FILENO, STDOUT_FILENO)) {
      return terminal;
    }
  }
  return MakeTranscriptDevice(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace recipesort
