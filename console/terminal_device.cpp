// The terminal device: draws the screen model on the terminal's alternate screen by difference,
// reads keys in raw mode, lets the person type a line, rings the bell for the alert, gives the
// terminal back as it found it at the end and while suspended, and shows a notice while the
// window is too small. Also picks the device for the standard streams and their environment.
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/device.h"
#include "console/outcome.h"
#include "platform/crash_restore.h"
#include "platform/signals.h"
#include "platform/write_all.h"
#include "screen/key_decoder.h"
#include "screen/line_editor.h"
#include "screen/painter.h"

namespace recipesort {

namespace {

// The pause before type-ahead is dropped at a fatal stop: a key already on its way must not sweep
// the message away unseen.
constexpr double kPauseBeforeDiscard = 0.25;

// The keys that stand for a signal when raw mode delivers them as bytes (Ctrl-C and Ctrl-\\);
// the suspend key (Ctrl-Z) stops the process here instead.
struct SignalKey {
  KeyName key;
  int signal_number;
};
constexpr std::array kSignalKeys = {SignalKey{KeyName::kInterrupt, SIGINT},
                                    SignalKey{KeyName::kQuit, SIGQUIT}};

// Keys typed while a pass runs are kept up to this many bytes; the terminal holds the rest.
constexpr std::size_t kLongestTypeAhead = 4096;

// Non-urgent presents closer together than this are skipped (about 30 a second).
constexpr long kFrameNanoseconds = 33'000'000;

// A pass presents after every printed item, far more often than frames are drawn: the clock is
// read only at every this many routine presents of a changed screen, and the others are passed
// over before they reach the device (Device::PresentRoutinely). Even at millions of items a
// second that looks far more often than once a frame.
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
  TerminalDevice(int input, int output, const termios& saved_modes, PaintStyle style);
  ~TerminalDevice() override {
    keyboard_watch_ = nullptr;
    GiveBack();
  }
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const Screen& screen, bool urgent) override;
  void WaitForKey(const Screen& screen) override;
  bool ReadTypedLine(Screen& screen, std::string& line) override;
  void DiscardTypeAhead() override;
  void PlayTones(const Screen& screen, std::span<const Tone> tones) override;
  bool IsInteractive() const override { return true; }
  void Restore(const Screen& screen) override;

  KeyboardWatch* Keyboard() override { return this; }
  int Descriptor() const override { return input_; }
  bool TakeKeys() override {
    TakeTypeAhead();
    return !input_closed_ && pending_.size() < kLongestTypeAhead;
  }
  void KeepScreenCurrent(bool waiting) override;

 private:
  // Raw mode and the alternate screen; each step is noted, so that GiveBack undoes only what
  // was done, and nothing twice.
  void TakeOver();
  void GiveBack();
  // A stop asked for by Ctrl-Z or SIGTSTP: the terminal is given back, the process stops, and
  // once continued the terminal is taken over and the screen drawn again. A SIGCONT alone (after
  // a stop from outside) takes the terminal over again too.
  void FollowStopsAndContinues(const Screen* screen);
  void Suspend(const Screen* screen);
  void Draw(const Screen& screen);
  void ReadSize();
  // 24 rows are enough: the painter leaves a blank row out.
  bool WindowTooSmall() const { return rows_ < kFewestRows || columns_ < kScreenColumns; }
  void ShowSizeNotice();
  // The next key, or nothing when the input is closed or a termination signal has arrived.
  // Redraws the screen when the terminal's size changes meanwhile.
  std::optional<Key> NextKey(const Screen& screen);
  bool ReadMore();
  // Reads the keys typed so far without waiting, and records the signal of a Ctrl-C or a quit
  // key among them.
  void ReadKeysTyped();
  void TakeTypeAhead();
  // Before the screen takes the notice's place: keys typed while the notice showed answer
  // nothing the person could see, and are dropped; a Ctrl-C or Ctrl-\ among them still counts.
  void DropKeysTypedUnseen();
  void DropTypeAhead();
  // Whether a frame's time has passed since the last draw. Reads the clock, and passes over the
  // routine presents until the next reading is due.
  bool IsFrameDue();

  int input_;
  int output_;
  termios saved_modes_;
  bool raw_mode_on_ = false;
  bool alternate_screen_on_ = false;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool notice_shown_ = false;
  TerminalPainter painter_;
  std::string pending_;  // bytes read but not yet decoded
  std::chrono::steady_clock::time_point last_byte_time_{};
  bool input_closed_ = false;
  bool restored_ = false;
  const Screen* last_screen_ = nullptr;
  std::uint64_t drawn_generation_ = 0;
  bool drawn_once_ = false;
  timespec last_draw_{};

  // This device, from its set-up to its teardown: its own writes and pauses watch its keys.
  KeyboardWatch* keyboard_watch_ = nullptr;
};

TerminalDevice::TerminalDevice(int input, int output, const termios& saved_modes, PaintStyle style)
    : input_(input), output_(output), saved_modes_(saved_modes), painter_(style) {
  InstallSuspendHandlers();
  TakeOver();
  // While output waits, a Ctrl-C typed meanwhile must still end the run.
  keyboard_watch_ = this;
  ReadSize();
}

void TerminalDevice::TakeOver() {
  termios raw = saved_modes_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A crash from here on gives the terminal back from its handler.
  KeepCrashRestore(input_, output_, saved_modes_, GiveBackSequence());
  // Set again after every continue: the shell may have changed the modes while stopped.
  if (tcsetattr(input_, TCSADRAIN, &raw) == 0) raw_mode_on_ = true;
  if (!alternate_screen_on_) {
    WriteAll(output_, TakeOverSequence(), keyboard_watch_);
    alternate_screen_on_ = true;
  }
  painter_.Invalidate();
  notice_shown_ = false;
}

void TerminalDevice::GiveBack() {
  if (alternate_screen_on_) {
    WriteAll(output_, GiveBackSequence(), keyboard_watch_);
    alternate_screen_on_ = false;
  }
  if (raw_mode_on_) {
    tcsetattr(input_, TCSADRAIN, &saved_modes_);
    raw_mode_on_ = false;
  }
  ForgetCrashRestore();
}

void TerminalDevice::FollowStopsAndContinues(const Screen* screen) {
  if (TakeSuspendRequest()) Suspend(screen);
  if (TakeContinued()) {
    TakeOver();
    ReadSize();
    if (screen != nullptr) Draw(*screen);
  }
}

void TerminalDevice::Suspend(const Screen* screen) {
  GiveBack();
  StopThisProcess();
  TakeContinued();  // the continue that ended the stop: taken over here
  TakeOver();
  ReadSize();
  if (screen != nullptr) Draw(*screen);
}

void TerminalDevice::ReadSize() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

void TerminalDevice::ShowSizeNotice() {
  const std::string least = std::to_string(kScreenColumns) + "x" + std::to_string(kFewestRows);
  const std::array<std::string, 2> notice = {
      "recipesort needs " + least + "; this window is " + std::to_string(columns_) + "x" +
          std::to_string(rows_),
      "make the window at least " + least + " to go on",
  };
  // Once the window is large enough, the painter draws everything again.
  WriteAll(output_, painter_.PaintNotice(notice, columns_), keyboard_watch_);
  notice_shown_ = true;
}

void TerminalDevice::Draw(const Screen& screen) {
  if (WindowTooSmall()) {
    if (!notice_shown_) ShowSizeNotice();
  } else {
    if (notice_shown_) DropKeysTypedUnseen();
    notice_shown_ = false;
    WriteAll(output_, painter_.Paint(screen, rows_, columns_), keyboard_watch_);
  }
  drawn_generation_ = screen.Generation();
  drawn_once_ = true;
  last_draw_ = CoarseNow();
}

void TerminalDevice::Present(const Screen& screen, bool urgent) {
  last_screen_ = &screen;
  // A pass presents after every line: between frames nothing else is looked at. A resize, a stop
  // or a continue is noticed at the next frame, or at once in a key wait.
  if (!urgent && drawn_once_ && (screen.Generation() == drawn_generation_ || !IsFrameDue())) {
    return;
  }
  FollowStopsAndContinues(&screen);
  if (TakeWindowChange()) {
    ReadSize();
    painter_.Invalidate();
    notice_shown_ = false;
  }
  // While a pass runs nothing else reads the keyboard: look for a Ctrl-C at each frame.
  if (!urgent) TakeTypeAhead();
  Draw(screen);
}

void TerminalDevice::KeepScreenCurrent(bool waiting) {
  if (last_screen_ == nullptr) return;
  // Before a read, once a buffer's worth and not once a line: the clock is read every time.
  const bool frame_due = last_screen_->Generation() != drawn_generation_ &&
                         NanosecondsBetween(last_draw_, CoarseNow()) >= kFrameNanoseconds;
  if (waiting || frame_due) Present(*last_screen_, true);
}

bool TerminalDevice::IsFrameDue() {
  PassOverRoutinePresents(kPresentsPerClockRead - 1);
  return NanosecondsBetween(last_draw_, CoarseNow()) >= kFrameNanoseconds;
}

void TerminalDevice::ReadKeysTyped() {
  pollfd wait{input_, POLLIN, 0};
  while (!input_closed_ && pending_.size() < kLongestTypeAhead && poll(&wait, 1, 0) == 1 &&
         (wait.revents & POLLIN) != 0) {
    if (!ReadMore()) break;
  }
  for (const SignalKey& signal_key : kSignalKeys) {
    if (FindControlKey(pending_, signal_key.key) != std::string::npos) {
      RecordSignal(signal_key.signal_number);
    }
  }
}

void TerminalDevice::TakeTypeAhead() {
  // The keys before them are kept for the next key wait or typed line; a Ctrl-C or Ctrl-\ ends
  // the program, a Ctrl-Z suspends it now.
  ReadKeysTyped();
  if (const std::size_t stop = FindControlKey(pending_, KeyName::kSuspend);
      stop != std::string::npos) {
    pending_.erase(stop, 1);
    Suspend(last_screen_);
  }
}

void TerminalDevice::DropKeysTypedUnseen() {
  ReadKeysTyped();
  pending_.clear();
}

void TerminalDevice::DropTypeAhead() {
  TakeTypeAhead();  // a Ctrl-C among the keys still counts
  tcflush(input_, TCIFLUSH);
  pending_.clear();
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
        for (const SignalKey& signal_key : kSignalKeys) {
          if (decoded.key.name == signal_key.key) RecordSignal(signal_key.signal_number);
        }
        if (decoded.key.name == KeyName::kSuspend) {
          Suspend(&screen);
          continue;
        }
        // While the notice stands in for the screen, a key answers nothing it could see.
        if (notice_shown_ && PendingSignal() == 0) continue;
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
        Present(screen, true);  // a window change, a stop or a continue: draw again
        break;
      case InputWait::kTimeout:
        break;
    }
  }
}

void TerminalDevice::WaitForKey(const Screen& screen) {
  // Only a key pressed once the wait is shown ends it: keys typed ahead (a second Enter after
  // the name, say) would skip the screen unseen.
  DropTypeAhead();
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
  SleepUnlessSignalled(kPauseBeforeDiscard, keyboard_watch_);
  DropTypeAhead();
}

void TerminalDevice::PlayTones(const Screen& screen, std::span<const Tone> tones) {
  if (tones.empty()) return;
  Present(screen, true);
  WriteAll(output_, BellSequence(), keyboard_watch_);
  // A terminal has no speaker: the bell stands for the sweep, whose timing is kept. The call
  // returns when the last tone would start.
  double seconds = 0;
  for (std::size_t index = 0; index + 1 < tones.size(); ++index) seconds += tones[index].seconds;
  SleepUnlessSignalled(seconds, keyboard_watch_);
}

void TerminalDevice::Restore(const Screen& screen) {
  if (restored_) return;
  restored_ = true;
  // Given back even when the last draw runs out of memory.
  struct GiveBackOnLeaving {
    TerminalDevice& device;
    ~GiveBackOnLeaving() { device.GiveBack(); }
  } give_back{*this};
  Draw(screen);
}

// A terminal that can address the cursor, as far as the environment tells without a terminal
// database: TERM set, and neither empty nor one of the names for a terminal that cannot.
bool TerminalCanAddressCursor() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  const std::string_view name = term;
  return !name.empty() && name != "dumb" && name != "unknown";
}

// NO_COLOR set and not empty: no colour at all.
bool ColourWanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

// The codeset of the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8. The program's own
// locale stays "C" afterwards.
bool LocaleIsUtf8() {
  if (setlocale(LC_CTYPE, "") == nullptr) return false;
  // glibc names the codeset "UTF-8"; other C libraries may spell it without the hyphen.
  const std::string_view codeset = nl_langinfo(CODESET);
  const bool utf8 =
      codeset == "UTF-8" || codeset == "UTF8" || codeset == "utf-8" || codeset == "utf8";
  static_cast<void>(setlocale(LC_CTYPE, "C"));
  return utf8;
}

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int input, int output, PaintStyle style) {
  termios saved_modes{};
  if (tcgetattr(input, &saved_modes) != 0) return nullptr;
  return std::make_unique<TerminalDevice>(input, output, saved_modes, style);
}

std::unique_ptr<Device> MakeDeviceForStandardStreams() {
  // `recipesort X > log` typed at a terminal shows nothing and reads lines from it: say so once,
  // before the first wait.
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) != 1) {
    static_cast<void>(WriteAll(STDERR_FILENO, RedirectedOutputText()));
  }
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && TerminalCanAddressCursor()) {
    const PaintStyle style{.colour = ColourWanted(), .utf8 = LocaleIsUtf8()};
    if (std::unique_ptr<Device> terminal = MakeTerminalDevice(STDIN_FILENO, STDOUT_FILENO, style)) {
      return terminal;
    }
  }
  return MakeTranscriptDevice(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace recipesort
