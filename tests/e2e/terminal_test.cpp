// Runs the program in a real terminal under tmux and checks what a person sees: the listing, the
// prompt in its colours, typing with the editing keys, the fatal stop's key wait, and a terminal
// put back in order after the program has ended, also after Ctrl-C.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrompt = "What is the name of the Input File? =*---> ? ";
constexpr auto kDeadline = std::chrono::seconds(15);

std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (const char character : text) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

// Runs a shell command and gives its standard output.
std::string Output(const std::string& command) {
  std::string text;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, count);
  }
  pclose(pipe);
  return text;
}

// One cell of a captured pane: its character and colours (-1 for the terminal's default, else
// the 256-colour palette index: 0 to 7 normal, 8 to 15 bright).
struct PaneCell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
};

using PaneRow = std::vector<PaneCell>;

// Applies one SGR sequence's parameters to the colours.
void ApplySgr(const std::vector<int>& parameters, int& foreground, int& background) {
  for (std::size_t index = 0; index < parameters.size(); ++index) {
    const int code = parameters[index];
    if (code == 0) {
      foreground = background = -1;
    } else if (code >= 30 && code <= 37) {
      foreground = code - 30;
    } else if (code >= 90 && code <= 97) {
      foreground = code - 90 + 8;
    } else if (code == 39) {
      foreground = -1;
    } else if (code >= 40 && code <= 47) {
      background = code - 40;
    } else if (code >= 100 && code <= 107) {
      background = code - 100 + 8;
    } else if (code == 49) {
      background = -1;
    } else if ((code == 38 || code == 48) && index + 2 < parameters.size() &&
               parameters[index + 1] == 5) {
      (code == 38 ? foreground : background) = parameters[index + 2];
      index += 2;
    }
  }
}

// The rows of `capture-pane -p -e`: tmux writes only the changes of attributes, carried on from
// row to row, so the colours are followed across the whole capture.
std::vector<PaneRow> ParseCapture(std::string_view capture) {
  std::vector<PaneRow> rows(1);
  int foreground = -1;
  int background = -1;
  for (std::size_t index = 0; index < capture.size(); ++index) {
    const char character = capture[index];
    if (character == '\x1b' && index + 1 < capture.size() && capture[index + 1] == '[') {
      std::vector<int> parameters(1, 0);
      std::size_t end = index + 2;
      for (; end < capture.size() && (std::isdigit(capture[end]) || capture[end] == ';'); ++end) {
        if (capture[end] == ';') {
          parameters.push_back(0);
        } else {
          parameters.back() = parameters.back() * 10 + (capture[end] - '0');
        }
      }
      if (end < capture.size() && capture[end] == 'm') ApplySgr(parameters, foreground, background);
      index = end;
    } else if (character == '\n') {
      rows.emplace_back();
    } else if ((static_cast<unsigned char>(character) & 0xC0) == 0x80 && !rows.back().empty()) {
      rows.back().back().glyph += character;  // a UTF-8 continuation byte
    } else {
      rows.back().push_back(PaneCell{std::string(1, character), foreground, background});
    }
  }
  return rows;
}

std::string RowText(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row) text += cell.glyph;
  return text;
}

// A tmux server of its own, with one 80x25 pane running a command.
class TmuxPane {
 public:
  explicit TmuxPane(const fs::path& socket) : socket_(socket) {}
  ~TmuxPane() { Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Tmux(const std::string& arguments) const {
    return Output("tmux -u -f /dev/null -S " + Quote(socket_.string()) + " " + arguments +
                  " 2>/dev/null");
  }
  void Start(const std::string& command) const {
    Tmux("new-session -d -x 80 -y 25 -s pane " + Quote(command));
  }
  void Keys(std::initializer_list<std::string_view> keys) const {
    std::string arguments = "send-keys -t pane";
    for (const std::string_view key : keys) arguments += " " + Quote(key);
    Tmux(arguments);
  }
  void Type(std::string_view text) const { Tmux("send-keys -t pane -l " + Quote(text)); }
  std::vector<PaneRow> Capture() const { return ParseCapture(Tmux("capture-pane -p -e -t pane")); }
  std::string Screen() const { return Tmux("capture-pane -p -t pane"); }
  std::string Format(std::string_view format) const {
    std::string value = Tmux("display-message -p -t pane " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Polls the pane until `seen` holds for its text, or the deadline passes.
  bool WaitFor(const std::function<bool(const std::string&)>& seen) const {
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < give_up) {
      if (seen(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitForText(std::string_view text) const {
    return WaitFor(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; });
  }

 private:
  fs::path socket_;
};

// Finds the row and cell index of `text` in the captured pane; false when it is not there.
bool Locate(const std::vector<PaneRow>& rows, std::string_view text, std::size_t& row_index,
            std::size_t& cell_index) {
  for (row_index = 0; row_index < rows.size(); ++row_index) {
    // Cells of one byte each stand for their glyph, so a text position is a cell position.
    std::string flat;
    for (const PaneCell& cell : rows[row_index]) flat += cell.glyph.size() == 1 ? cell.glyph : "?";
    const std::size_t found = flat.find(text);
    if (found != std::string::npos) {
      cell_index = found;
      return true;
    }
  }
  return false;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
    std::string pattern = (fs::temp_directory_path() / "recipesort-terminal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    run_directory_ = directory_ / "run";
    fs::create_directory(run_directory_);
    std::ofstream(run_directory_ / "DELP.CFG", std::ios::binary) << "0\r\n0\r\n0\r\n";
    std::ofstream(run_directory_ / "CAPTURE.TXT", std::ios::binary) << "Hello\r\nWorld\r\n";
    setenv("LC_ALL", "C.UTF-8", 1);
    pane_ = std::make_unique<TmuxPane>(directory_ / "tmux.socket");
    // After the program the shell writes its status uncoloured (if the terminal's attributes
    // were reset) on a fresh line, and keeps the pane open.
    pane_->Start("cd " + Quote(run_directory_.string()) + " && TERM=screen LC_ALL=C.UTF-8 " +
                 Quote(RECIPESORT_BINARY) + "; printf '\\nstatus=%s\\n' $?; exec sleep 600");
    // The capture drops trailing blanks: the prompt's last blank is not in it.
    ASSERT_TRUE(pane_->WaitForText(kPrompt.substr(0, kPrompt.size() - 1))) << pane_->Screen();
  }
  void TearDown() override {
    pane_.reset();
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  // Waits for the shell's status line and checks that the terminal is back in order.
  void ExpectEndedWithTerminalRestored(int status) {
    const std::string status_line = "status=" + std::to_string(status);
    ASSERT_TRUE(pane_->WaitForText("status=")) << pane_->Screen();
    const std::vector<PaneRow> rows = pane_->Capture();
    std::size_t row = 0;
    std::size_t cell = 0;
    ASSERT_TRUE(Locate(rows, status_line, row, cell)) << pane_->Screen();
    // The shell's text comes out in the terminal's default colours: attributes were reset.
    EXPECT_EQ(rows[row][cell].foreground, -1);
    EXPECT_EQ(rows[row][cell].background, -1);
    EXPECT_EQ(pane_->Format("#{cursor_flag}"), "1");  // the cursor is visible again
  }

  fs::path directory_;
  fs::path run_directory_;
  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalTest, ListingPromptColoursEditingAndFatalStop) {
  std::vector<PaneRow> rows = pane_->Capture();
  ASSERT_GE(rows.size(), 4U);
  EXPECT_EQ(RowText(rows[0]).substr(0, run_directory_.string().size()), run_directory_.string());
  // Two 18-column cells, in the order the directory gives them.
  const std::string entries = RowText(rows[1]);
  const std::size_t delp = entries.find("DELP    .CFG");
  const std::size_t capture = entries.find("CAPTURE .TXT");
  EXPECT_TRUE((delp == 0 && capture == 18) || (delp == 18 && capture == 0)) << entries;
  EXPECT_NE(RowText(rows[2]).find(" Bytes free"), std::string::npos) << RowText(rows[2]);

  // Bright white on blue, the whole screen through.
  std::size_t row = 0;
  std::size_t cell = 0;
  ASSERT_TRUE(Locate(rows, "What is the name", row, cell));
  EXPECT_EQ(rows[row][cell].foreground, 15);
  EXPECT_EQ(rows[row][cell].background, 4);
  EXPECT_EQ(rows[0][0].background, 4);

  // A stray character rubbed out, Home and Delete, arrows and an insert, End and more text.
  pane_->Type("XMISNG.TX");
  pane_->Type("Q");
  pane_->Keys({"BSpace", "Home", "DC", "Right", "Right", "Right"});
  pane_->Type("SI");
  pane_->Keys({"End"});
  pane_->Type("T");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "MISSING.TXT\n")) << pane_->Screen();
  rows = pane_->Capture();
  ASSERT_TRUE(Locate(rows, "MISSING.TXT", row, cell));
  EXPECT_EQ(rows[row][cell].foreground, 15);
  EXPECT_EQ(pane_->Format("#{cursor_x},#{cursor_y}"),
            std::to_string(kPrompt.size() + 11) + "," + std::to_string(row));

  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Hit any key to return to system")) << pane_->Screen();
  const std::string screen = pane_->Screen();
  EXPECT_NE(screen.find("File not found in module recipesort at address "), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("status="), std::string::npos);         // still waiting for the key
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the pause before the wait
  pane_->Type("x");
  ExpectEndedWithTerminalRestored(255);
}

TEST_F(TerminalTest, CtrlCAtThePromptEndsWithStatus130) {
  pane_->Type("HALF");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "HALF")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
  EXPECT_NE(pane_->Screen().find(std::string(kPrompt) + "HALF"), std::string::npos);
}

TEST_F(TerminalTest, EscapeEmptiesTheTypedName) {
  pane_->Type("WRONG");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "WRONG")) << pane_->Screen();
  pane_->Keys({"Escape"});
  ASSERT_TRUE(pane_->WaitFor([](const std::string& screen) {
    return screen.find("WRONG") == std::string::npos;
  })) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
}

}  // namespace
