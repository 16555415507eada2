// Runs the program in a real terminal under tmux and checks what a person sees: the listing, the
// prompt in its colours, typing with the editing keys, the fatal stop's key wait, the alternate
// screen and the user's screen given back after every way out with the outcome in plain text,
// Ctrl-Z and fg, a small window, and the bytes sent under NO_COLOR, LC_ALL=C and TERM=dumb.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"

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
  void Start(const std::string& command, int rows) const {
    Tmux("new-session -d -x 80 -y " + std::to_string(rows) + " -s pane " + Quote(command));
  }
  void Keys(std::initializer_list<std::string_view> keys) const {
    std::string arguments = "send-keys -t pane";
    for (const std::string_view key : keys) arguments += " " + Quote(key);
    Tmux(arguments);
  }
  void Type(std::string_view text) const { Tmux("send-keys -t pane -l " + Quote(text)); }
  std::vector<PaneRow> Capture() const { return ParseCapture(Tmux("capture-pane -p -e -t pane")); }
  std::string Screen() const { return Tmux("capture-pane -p -t pane"); }
  // The pane's text with the lines that the terminal wrapped joined again, for long messages.
  std::string JoinedScreen() const { return Tmux("capture-pane -p -J -t pane"); }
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

// Text that the shell writes before the program starts; it must be there again once the program
// has given the terminal back. Typed as printf 'BEFORE%sRUN\n' -, so that only the output shows
// it whole.
constexpr std::string_view kBeforeRun = "BEFORE-RUN";

class TerminalTest : public ::testing::Test {
 protected:
  explicit TerminalTest(int rows = 25) : rows_(rows) {}
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
    if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is missing";
    scratch_ = std::make_unique<recipesort::testing::ScratchDirectory>();
    directory_ = scratch_->Path();
    run_directory_ = directory_ / "run";
    fs::create_directory(run_directory_);
    std::ofstream(run_directory_ / "DELP.CFG", std::ios::binary) << "0\r\n0\r\n0\r\n";
    std::ofstream(run_directory_ / "CAPTURE.TXT", std::ios::binary)
        << "Hello\r\n---Start\r\nSoup\r\n---End\r\nWorld\r\n";
    std::ofstream unended(run_directory_ / "UNENDED.TXT", std::ios::binary);
    unended << "---Start\r\n";
    for (int line = 0; line < 210; ++line) unended << "never ended\r\n";
    unended.close();
    std::ofstream(directory_ / "inputrc") << "set enable-bracketed-paste off\n";
    pane_ = std::make_unique<TmuxPane>(directory_ / "tmux.socket");
    // A shell of its own with job control, for Ctrl-Z and fg.
    pane_->Start("env INPUTRC=" + Quote((directory_ / "inputrc").string()) +
                     " PS1='$ ' bash --norc --noprofile -i",
                 rows_);
    ASSERT_TRUE(pane_->WaitForText("$")) << pane_->Screen();
    pane_->Tmux("pipe-pane -t pane -o " + Quote("cat >> " + Quote(RawPath().string())));
  }
  void TearDown() override {
    pane_.reset();
    scratch_.reset();
  }

  fs::path RawPath() const { return directory_ / "raw.bytes"; }

  // Clears the pane, writes kBeforeRun, then runs the program with `environment` and prints its
  // status when it ends. The subshell makes one job of the run, which Ctrl-Z stops as a whole.
  void StartProgram(const std::string& environment = "TERM=screen LC_ALL=C.UTF-8",
                    const std::string& arguments = "") {
    pane_->Type("clear; printf 'BEFORE%sRUN\\n' -; (cd " + Quote(run_directory_.string()) + " && " +
                environment + " " + Quote(RECIPESORT_BINARY) + arguments +
                "; printf 'status=%s\\n' $?)");
    pane_->Keys({"Enter"});
  }
  void StartAndWaitForPrompt(const std::string& environment = "TERM=screen LC_ALL=C.UTF-8") {
    StartProgram(environment);
    // The capture drops trailing blanks: the prompt's last blank is not in it.
    ASSERT_TRUE(pane_->WaitForText(kPrompt.substr(0, kPrompt.size() - 1))) << pane_->Screen();
  }
  bool WaitForAlternateScreen(bool on) const {
    const std::string wanted = on ? "1" : "0";
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < give_up) {
      if (pane_->Format("#{alternate_on}") == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // What the program wrote to the terminal, from the shell's kBeforeRun to its status line.
  std::string ProgramBytes() const {
    std::ifstream file(RawPath(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t start = raw.rfind(std::string(kBeforeRun) + "\r\n");
    const std::size_t end = raw.rfind("status=");
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return raw.substr(start + kBeforeRun.size() + 2, end - start - kBeforeRun.size() - 2);
  }
  // Runs the whole program: the name, the key after the summary, the key at the end.
  void FinishARun() {
    pane_->Type("CAPTURE.TXT");
    pane_->Keys({"Enter"});
    ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
    pane_->Keys({"Enter"});
    ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
    pane_->Keys({"Enter"});
  }

  // Waits for the status line and checks that the terminal is back as it was: the normal screen
  // with what the shell wrote before the run, default attributes, a visible cursor.
  void ExpectEndedWithTerminalRestored(int status) {
    const std::string status_line = "status=" + std::to_string(status);
    // The whole status line: the shell's echo of the command after a `fg` holds "status=" too.
    ASSERT_TRUE(pane_->WaitForText(status_line)) << pane_->Screen();
    EXPECT_EQ(pane_->Format("#{alternate_on}"), "0");
    const std::string screen = pane_->Screen();
    EXPECT_EQ(screen.find(kBeforeRun), 0U) << screen;  // the first row, as before the run
    const std::vector<PaneRow> rows = pane_->Capture();
    std::size_t row = 0;
    std::size_t cell = 0;
    ASSERT_TRUE(Locate(rows, status_line, row, cell)) << screen;
    // The shell's text comes out in the terminal's default colours: attributes were reset.
    EXPECT_EQ(rows[row][cell].foreground, -1);
    EXPECT_EQ(rows[row][cell].background, -1);
    EXPECT_EQ(pane_->Format("#{cursor_flag}"), "1");  // the cursor is visible again
  }

  // Presses a key until the program has left the alternate screen: keys typed before a key wait
  // is shown are dropped, so one press may come too early.
  void PressUntilTheProgramLeaves() {
    for (int press = 0; press < 100 && pane_->Format("#{alternate_on}") == "1"; ++press) {
      pane_->Type("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  int rows_;
  std::unique_ptr<recipesort::testing::ScratchDirectory> scratch_;  // made once tmux is there
  fs::path directory_;
  fs::path run_directory_;
  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalTest, ListingPromptColoursEditingAndFatalStop) {
  StartAndWaitForPrompt();
  EXPECT_TRUE(WaitForAlternateScreen(true));
  std::vector<PaneRow> rows = pane_->Capture();
  ASSERT_GE(rows.size(), 4U);
  EXPECT_EQ(RowText(rows[0]).substr(0, run_directory_.string().size()), run_directory_.string());
  // 18-column cells, by name.
  const std::string entries = RowText(rows[1]);
  EXPECT_EQ(entries.find("CAPTURE .TXT"), 0U) << entries;
  EXPECT_EQ(entries.find("DELP    .CFG"), 18U) << entries;
  EXPECT_EQ(entries.find("UNENDED .TXT"), 36U) << entries;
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

  // A name that finds no file is asked for again, with the listing drawn anew: a directory made
  // meanwhile shows in it.
  fs::create_directory(run_directory_ / "FOLDER");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("No file MISSING.TXT here")) << pane_->Screen();
  ASSERT_TRUE(pane_->WaitForText("FOLDER  ")) << pane_->Screen();

  // A directory is no capture: the stop's message, the file and what to do, then the key wait.
  pane_->Type("FOLDER");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Hit any key to return to system")) << pane_->Screen();
  const std::string screen = pane_->Screen();
  EXPECT_NE(screen.find("Path/File access error in module recipesort at address "
                        "1C5A\nFOLDER is a directory, where a file must be;"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("status="), std::string::npos);  // still waiting for the key
  // Keys typed ahead are dropped: press until the wait is over.
  for (int press = 0; press < 100 && pane_->Format("#{alternate_on}") == "1"; ++press) {
    pane_->Type("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ExpectEndedWithTerminalRestored(255);
  EXPECT_NE(pane_->JoinedScreen().find("recipesort: FOLDER: Is a directory (Path/File access "
                                       "error)\nrecipesort: FOLDER is a directory, where a file "
                                       "must be; move the directory away, or name a file, and run "
                                       "again\n"),
            std::string::npos)
      << pane_->Screen();
}

// Enter on an empty name, or a name that finds no file, asks again and says why on the row
// below the question; the name typed as the listing shows it, with its blanks before the dot,
// finds the file.
TEST_F(TerminalTest, ANameThatFindsNoFileIsAskedForAgain) {
  StartAndWaitForPrompt();
  const std::string question(kPrompt.substr(0, kPrompt.size() - 1));
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText(question +
                                 "\nNo name was typed; type the capture's name, or Escape to "
                                 "leave.\n"))
      << pane_->Screen();
  pane_->Type("CAPTUER.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText(
      question + "\nNo file CAPTUER.TXT here; type another name, or Escape to leave.\n"))
      << pane_->Screen();
  EXPECT_EQ(pane_->Screen().find("No name was typed"), std::string::npos) << pane_->Screen();
  EXPECT_EQ(RowText(pane_->Capture()[1]).find("CAPTURE .TXT"), 0U) << pane_->Screen();
  pane_->Type("CAPTURE .TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ExpectEndedWithTerminalRestored(0);
}

// Escape on an empty name leaves the question: nothing is created, and the status says the run
// did not do its work.
TEST_F(TerminalTest, EscapeOnAnEmptyNameLeavesWithNothingChanged) {
  StartAndWaitForPrompt();
  pane_->Type("NOPE");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("No file NOPE here")) << pane_->Screen();
  pane_->Keys({"Escape"});
  ExpectEndedWithTerminalRestored(1);
  EXPECT_NE(pane_->JoinedScreen().find("recipesort: left at the question for the capture's name; "
                                       "no file was read or changed\n"),
            std::string::npos)
      << pane_->Screen();
  EXPECT_FALSE(fs::exists(run_directory_ / "OTHER"));
}

// A finished run: drawn on the alternate screen, then the user's screen back with the report.
TEST_F(TerminalTest, AFinishedRunLeavesItsReportOnTheUsersScreen) {
  StartAndWaitForPrompt();
  EXPECT_TRUE(WaitForAlternateScreen(true));
  FinishARun();
  ExpectEndedWithTerminalRestored(0);
  const std::string screen = pane_->Screen();
  // What to import into what, "none" where nothing is, and the files sorted on the way.
  EXPECT_NE(screen.find("PLATTERO: none\nCC2PLOUT: none\nMM2PLOUT: none (0 in all, with earlier "
                        "runs)\nMR2PLOUT: none\nOT2PLOUT: 1 Other record for Plattero\n"
                        "SS2PLOUT: none\nVT2PLOUT: none\nIMPORT.MMF: none\nSorted on the way: "
                        "COMPCHEF none, MEALMAST none, MRS-MAST none, VITTLES none,\n  OTHER 1, "
                        "STEVENS none\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Exit to DOS"), std::string::npos) << screen;  // the run's screens are gone
}

// The error screen is drawn before the alert and stays until a key is pressed; then the message
// comes in plain text.
TEST_F(TerminalTest, AnErrorScreenIsSeenUntilAKeyThenItsMessageInPlainText) {
  StartAndWaitForPrompt();
  pane_->Type("UNENDED.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to leave")) << pane_->Screen();
  const std::string screen = pane_->Screen();
  EXPECT_NE(screen.find("-=< ERROR IN OTHER TYPE RECIPE >=-"), std::string::npos) << screen;
  EXPECT_NE(screen.find("This recipe starts on line 1  in your"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("status="), std::string::npos);  // still waiting for the key
  PressUntilTheProgramLeaves();
  ExpectEndedWithTerminalRestored(1);
  EXPECT_NE(
      pane_->JoinedScreen().find("recipesort: UNENDED.TXT:1: an OTHER recipe is longer than 200 "
                                 "lines or has no '---End' line"),
      std::string::npos)
      << pane_->Screen();
}

TEST_F(TerminalTest, CtrlCAtAnErrorScreenStillNamesTheLine) {
  StartAndWaitForPrompt();
  pane_->Type("UNENDED.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to leave")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
  const std::string screen = pane_->JoinedScreen();
  EXPECT_NE(screen.find("recipesort: UNENDED.TXT:1: an OTHER recipe is longer than 200 lines"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("recipesort: ended by SIGINT"), std::string::npos) << screen;
}

// Everything is converted at the last screen: a Ctrl-C there is the normal end, with the report.
TEST_F(TerminalTest, CtrlCOnTheLastScreenEndsNormally) {
  StartAndWaitForPrompt();
  pane_->Type("CAPTURE.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(0);
  const std::string screen = pane_->Screen();
  EXPECT_NE(screen.find("OT2PLOUT: 1 Other record for Plattero\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SIGINT"), std::string::npos) << screen;
}

// `recipesort X > log` at a terminal: a line on the terminal says where the screens go and where
// the keys come from, before the program waits for them.
TEST_F(TerminalTest, RedirectedOutputSaysWhereTheScreensGoAndTheKeysComeFrom) {
  StartProgram("TERM=screen LC_ALL=C.UTF-8", " CAPTURE.TXT > transcript.log");
  ASSERT_TRUE(pane_->WaitForText("recipesort: standard output is not a terminal"))
      << pane_->Screen();
  EXPECT_EQ(pane_->Screen().find("status="), std::string::npos);  // waiting for a key
  EXPECT_NE(pane_->JoinedScreen().find("the keys come from this terminal, each ended by Enter"),
            std::string::npos)
      << pane_->Screen();
  pane_->Keys({"Enter"});
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("status=0")) << pane_->Screen();
  std::ifstream log(run_directory_ / "transcript.log");
  const std::string transcript((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
  EXPECT_NE(transcript.find("Press any key to Exit to DOS"), std::string::npos);
  EXPECT_EQ(transcript.find("standard output is not a terminal"), std::string::npos);
}

// A capture that pauses (a FIFO whose writer has not written the rest): the sorting screen with
// its line count is shown meanwhile, and drawn again when the window changes.
TEST_F(TerminalTest, APausingCaptureShowsTheScreenAndRedrawsOnResize) {
  const fs::path fifo = run_directory_ / "PAUSE.TXT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, it never blocks, and the program's open finds a writer.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  constexpr std::string_view kFirstLines = "Hello\r\n---Start\r\nSoup\r\n---End\r\nWorld\r\n";
  ASSERT_EQ(write(writer, kFirstLines.data(), kFirstLines.size()),
            static_cast<ssize_t>(kFirstLines.size()));
  StartProgram("TERM=screen LC_ALL=C.UTF-8", " PAUSE.TXT");
  ASSERT_TRUE(pane_->WaitForText("Input File Line # 5")) << pane_->Screen();
  EXPECT_NE(pane_->Screen().find("Vittles"), std::string::npos) << pane_->Screen();
  const std::string before = pane_->Screen();
  pane_->Tmux("resize-window -t pane -x 60 -y 20");
  ASSERT_TRUE(pane_->WaitForText("this window is 60x20")) << pane_->Screen();
  pane_->Tmux("resize-window -t pane -x 80 -y 25");
  ASSERT_TRUE(pane_->WaitFor([&](const std::string& screen) { return screen == before; }))
      << pane_->Screen();
  close(writer);  // the end of the capture
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  EXPECT_NE(pane_->Screen().find("E.O.F. at Line  5"), std::string::npos) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
}

TEST_F(TerminalTest, CtrlCAtThePromptEndsWithStatus130) {
  StartAndWaitForPrompt();
  pane_->Type("HALF");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "HALF")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
  EXPECT_EQ(pane_->Screen().find("HALF"), std::string::npos);  // the run's screen is gone
  EXPECT_NE(pane_->Screen().find("recipesort: ended by SIGINT"), std::string::npos);
}

TEST_F(TerminalTest, CtrlBackslashEndsAsQuitWithStatus131) {
  StartAndWaitForPrompt();
  pane_->Keys({"C-\\"});
  ExpectEndedWithTerminalRestored(131);
  EXPECT_NE(pane_->Screen().find("recipesort: ended by SIGQUIT"), std::string::npos);
  EXPECT_FALSE(fs::exists(run_directory_ / "core"));
}

// Ctrl-Z gives the terminal back to the shell; fg takes it again and draws the screen again, and
// the run goes on to its end.
TEST_F(TerminalTest, CtrlZSuspendsAndFgResumes) {
  StartAndWaitForPrompt();
  pane_->Type("CAP");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "CAP")) << pane_->Screen();
  pane_->Keys({"C-z"});
  ASSERT_TRUE(WaitForAlternateScreen(false));
  ASSERT_TRUE(pane_->WaitForText("Stopped")) << pane_->Screen();
  EXPECT_EQ(pane_->Screen().find(kBeforeRun), 0U) << pane_->Screen();
  EXPECT_EQ(pane_->Format("#{cursor_flag}"), "1");
  pane_->Type("fg");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(WaitForAlternateScreen(true));
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "CAP")) << pane_->Screen();
  pane_->Type("TURE.TXT");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "CAPTURE.TXT")) << pane_->Screen();
  pane_->Keys({"C-u"});
  ASSERT_TRUE(pane_->WaitFor([](const std::string& screen) {
    return screen.find("CAPTURE.TXT") == std::string::npos;
  })) << pane_->Screen();
  FinishARun();
  ExpectEndedWithTerminalRestored(0);
  EXPECT_NE(pane_->Screen().find("OT2PLOUT: 1 Other record for Plattero\n"), std::string::npos);
}

// SIGTSTP from outside, then fg: the terminal was given back meanwhile, and afterwards the
// program is in raw mode again (Home moves in the name instead of echoing its bytes).
TEST_F(TerminalTest, SigtstpFromOutsideThenFgRedrawsInRawMode) {
  StartAndWaitForPrompt();
  pane_->Type("APTURE.TXT");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "APTURE.TXT")) << pane_->Screen();
  // The shell, its subshell, the program: each the only child of the one before.
  const std::string shell = pane_->Format("#{pane_pid}");
  std::string subshell = Output("pgrep -P " + shell);
  std::string program = Output("pgrep -P " + std::to_string(std::atoi(subshell.c_str())));
  ASSERT_GT(std::atoi(program.c_str()), 0) << shell << " " << subshell;
  ASSERT_EQ(kill(std::atoi(program.c_str()), SIGTSTP), 0);
  ASSERT_TRUE(WaitForAlternateScreen(false));
  ASSERT_TRUE(pane_->WaitForText("Stopped")) << pane_->Screen();
  EXPECT_EQ(pane_->Screen().find(kBeforeRun), 0U) << pane_->Screen();
  pane_->Type("fg");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(WaitForAlternateScreen(true));
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "APTURE.TXT")) << pane_->Screen();
  pane_->Keys({"Home"});
  pane_->Type("C");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "CAPTURE.TXT")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
}

// Enter typed twice after the name: the second one does not skip the summary.
TEST_F(TerminalTest, KeysTypedAheadDoNotSkipTheSummary) {
  StartAndWaitForPrompt();
  pane_->Type("CAPTURE.TXT");
  pane_->Keys({"Enter", "Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  EXPECT_EQ(pane_->Screen().find("status="), std::string::npos);  // still waiting for a key
  pane_->Keys({"Enter"});
  ExpectEndedWithTerminalRestored(0);
}

TEST_F(TerminalTest, ASmallWindowShowsANoticeAndTheScreenComesBack) {
  StartAndWaitForPrompt();
  pane_->Type("CAP");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "CAP")) << pane_->Screen();
  const std::string before = pane_->Screen();
  pane_->Tmux("resize-window -t pane -x 60 -y 20");
  ASSERT_TRUE(
      pane_->WaitForText("recipesort needs 80x24; this window is 60x20\n"
                         "make the window at least 80x24 to go on"))
      << pane_->Screen();
  pane_->Tmux("resize-window -t pane -x 80 -y 25");
  // The whole screen drawn again, as it was.
  ASSERT_TRUE(pane_->WaitFor([&](const std::string& screen) { return screen == before; }))
      << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
}

TEST_F(TerminalTest, EscapeEmptiesTheTypedNameAndAKeyRightAfterItIsTyped) {
  StartAndWaitForPrompt();
  pane_->Type("WRONG");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "WRONG")) << pane_->Screen();
  pane_->Keys({"Escape"});
  ASSERT_TRUE(pane_->WaitFor([](const std::string& screen) {
    return screen.find("WRONG") == std::string::npos;
  })) << pane_->Screen();
  // Escape on an empty line would leave: a character first.
  pane_->Type("X");
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "X\n")) << pane_->Screen();
  pane_->Type(
      "\x1b"
      "R");  // Escape and a key in one go
  ASSERT_TRUE(pane_->WaitForText(std::string(kPrompt) + "R\n")) << pane_->Screen();
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
}

// Under NO_COLOR not one colour sequence reaches the terminal; bright text is bold.
TEST_F(TerminalTest, NoColourSendsNoColourSequences) {
  StartAndWaitForPrompt("NO_COLOR=1 TERM=screen LC_ALL=C.UTF-8");
  pane_->Keys({"C-c"});
  ExpectEndedWithTerminalRestored(130);
  const std::string bytes = ProgramBytes();
  ASSERT_NE(bytes.find("What is the name"), std::string::npos);
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(bytes[end]) || bytes[end] == ';')) ++end;
    if (end == bytes.size() || bytes[end] != 'm') continue;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    EXPECT_TRUE(parameters == "0" || parameters == "0;1") << parameters;
  }
  EXPECT_NE(bytes.find("\x1b[0;1m"), std::string::npos);
}

// In a locale that is not UTF-8 the frame is drawn in ASCII, and not one byte above 127 is sent.
TEST_F(TerminalTest, ANonUtf8LocaleGetsAsciiLookAlikes) {
  StartAndWaitForPrompt("TERM=screen LC_ALL=C");
  pane_->Type("CAPTURE.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  EXPECT_NE(pane_->Screen().find("+----"), std::string::npos) << pane_->Screen();
  pane_->Keys({"Enter"});
  ExpectEndedWithTerminalRestored(0);
  const std::string bytes = ProgramBytes();
  ASSERT_NE(bytes.find("What is the name"), std::string::npos);
  for (const char byte : bytes) ASSERT_LT(static_cast<unsigned char>(byte), 128U);
}

// TERM=dumb gets the transcript: no escape sequence at all, and keys read as lines.
TEST_F(TerminalTest, ADumbTerminalGetsTheTranscript) {
  StartProgram("TERM=dumb LC_ALL=C.UTF-8");
  ASSERT_TRUE(pane_->WaitForText("What is the name of the Input File?")) << pane_->Screen();
  pane_->Type("CAPTURE.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  pane_->Type("xy");  // one key is a line: "xy" and Enter end one wait
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("status=0")) << pane_->Screen();
  const std::string bytes = ProgramBytes();
  ASSERT_NE(bytes.find("What is the name"), std::string::npos);
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

}  // namespace

namespace {

// An 80x24 window, as most terminals open: every screen of a run is there, nothing in its place
// but a blank row.
class SmallTerminalTest : public TerminalTest {
 protected:
  SmallTerminalTest() : TerminalTest(24) {}
};

TEST_F(SmallTerminalTest, EveryScreenOfARunIsShown) {
  StartAndWaitForPrompt();
  EXPECT_NE(pane_->Screen().find(" Bytes free"), std::string::npos) << pane_->Screen();
  pane_->Type("CAPTURE.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press ANY key to begin conversion")) << pane_->Screen();
  std::string screen = pane_->Screen();
  for (const char* shown : {"Input File Line #", "E.O.F. at Line", " 1   Other", "Vittles"}) {
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
  }
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to Exit")) << pane_->Screen();
  screen = pane_->Screen();
  EXPECT_NE(screen.find("\u250c"), std::string::npos) << screen;  // the frame's corner
  EXPECT_EQ(screen.find("recipesort needs"), std::string::npos) << screen;
  pane_->Keys({"Enter"});
  ExpectEndedWithTerminalRestored(0);
}

TEST_F(SmallTerminalTest, TheErrorScreenIsShownWhole) {
  StartAndWaitForPrompt();
  pane_->Type("UNENDED.TXT");
  pane_->Keys({"Enter"});
  ASSERT_TRUE(pane_->WaitForText("Press any key to leave")) << pane_->Screen();
  // Every row where it is in the model (row 25, blank, left out): the heading on row 2 from
  // column 23, the last message line on row 18, the prompt on row 24 from column 30.
  const std::vector<PaneRow> rows = pane_->Capture();
  struct Place {
    const char* text;
    std::size_t row;
    std::size_t cell;
  };
  for (const Place& place :
       {Place{"-=< ERROR IN OTHER TYPE RECIPE >=-", 1, 22}, Place{"the problem.", 17, 17},
        Place{"Press any key to leave", 23, 29}}) {
    std::size_t row = 0;
    std::size_t cell = 0;
    ASSERT_TRUE(Locate(rows, place.text, row, cell)) << place.text << "\n" << pane_->Screen();
    EXPECT_EQ(row, place.row) << place.text;
    EXPECT_EQ(cell, place.cell) << place.text;
  }
  PressUntilTheProgramLeaves();
  ExpectEndedWithTerminalRestored(1);
}

}  // namespace
