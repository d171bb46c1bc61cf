// dorvane-cli on a terminal: `add` draws its progress line on a pseudo-terminal and clears it,
// draws nothing into a file unless asked to, and a Ctrl-C or SIGTERM during the run stops it where
// the store's promise holds, with the cancel message and the shell's exit code for the signal. A
// second SIGINT ends it at once, leaving what a kill leaves.
//
// The moment is made certain with the terminal's own flow control: the terminal's output is
// suspended (tcflow) before the program starts, so that it waits in its first write, the progress line
// drawn once the install has planned its copies, and the signal comes while it waits there.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/lib_store.h"
#include "tests/cli/run_cli.h"
#include "tests/support/child_process.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kInterruptKey = '\x03';  // Ctrl-C

struct Ended {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string terminal;  // everything the program wrote to the terminal
};

// dorvane-cli started on the slave side of a new pseudo-terminal, as its controlling terminal.
class TerminalRun {
 public:
  explicit TerminalRun(const std::vector<std::string>& arguments) {
    struct winsize size {};
    size.ws_col = 60;
    size.ws_row = 24;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // Neither end goes to the child: the program's end of the terminal is its own opening of it.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Output stops at the program's first write until the test lets it go on; only tcflow
    // lets it go on again, not a key.
    ::tcflow(slave_, TCOOFF);
    std::vector<std::string> all = {test::SupportProgram("dorvane-cli")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    test::ChildOptions options;
    options.terminal = ::ptsname(master_);
    child_.emplace(all, options);
    if (!child_->Started()) ADD_FAILURE() << child_->Failure();
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  // A program still running is killed by its ChildProcess.
  ~TerminalRun() {
    child_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  bool Started() const { return child_ && child_->Started(); }
  test::ChildProcess& Child() { return *child_; }

  // Waits until the program sits in a write to its terminal, which is stopped. False after 20 s.
  bool WaitUntilWriting() const {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    const std::string path = "/proc/" + std::to_string(child_->Id()) + "/syscall";
    while (Clock::now() < deadline) {
      std::ifstream file(path);
      long number = -1;
      if (file >> number && number == SYS_write) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Whether a signal waits to be taken by the program.
  bool SignalPending() const {
    std::ifstream file("/proc/" + std::to_string(child_->Id()) + "/status");
    bool pending = false;
    for (std::string line; std::getline(file, line);) {
      if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
          line.find_first_not_of("0", line.find_first_not_of(" \t", 7)) != std::string::npos)
        pending = true;
    }
    return pending;
  }

  // Waits until the signal just sent has been taken by the program's handler. A signal that the
  // terminal sends for a key arrives a moment later: it is looked for first, for up to a second,
  // by which time it has arrived and been taken even where it was never seen pending.
  void WaitUntilTaken(bool sent_by_the_terminal) const {
    if (sent_by_the_terminal) {
      const auto until = Clock::now() + std::chrono::seconds(1);
      while (Clock::now() < until && !SignalPending()) {
      }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && SignalPending())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Type(char key) const { (void)!::write(master_, &key, 1); }
  // Lets the terminal's output go on.
  void Resume() const { ::tcflow(slave_, TCOON); }

  // Reads the terminal until the program has ended, and reaps it.
  Ended Finish() {
    // The test's own end of the slave side would keep the terminal open after the program's end.
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    Ended ended;
    char buffer[4096];
    for (;;) {
      struct pollfd ready {
        master_, POLLIN, 0
      };
      if (::poll(&ready, 1, 20000) <= 0) break;
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO once the slave side is closed
      ended.terminal.append(buffer, static_cast<std::size_t>(got));
    }
    const test::ExitStatus status = child_->Wait();
    ended.exit_code = status.code;
    ended.signal = status.signal;
    return ended;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::optional<test::ChildProcess> child_;
};

enum class Stop { kNone, kCtrlC, kTerminate, kInterruptTwice };

struct StopCase {
  const char* name;
  Stop stop;
  int exit_code;  // -1: ended by the signal below
  int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalTest : public test::TempDirTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
    fixture_.emplace(Dir(), test::FixtureSize{.originals = 40, .new_files = 30, .file_bytes = 3000});
    if (!std::ifstream("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see the program wait";
  }

  std::size_t LibFiles() const { return fixture_->LibA().size(); }

  std::optional<test::LibFixture> fixture_;
};

TEST_P(TerminalTest, AddDrawsItsLineAndStopsSafely) {
  const StopCase& c = GetParam();
  TerminalRun run({"add", fixture_->Fa(), fixture_->LibADirectory()});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitUntilWriting()) << "the program never wrote to its terminal";
  switch (c.stop) {
    case Stop::kNone:
      break;
    case Stop::kCtrlC:
      // The terminal itself sends SIGINT to the program.
      run.Type(kInterruptKey);
      run.WaitUntilTaken(true);
      break;
    case Stop::kTerminate:
      run.Child().Signal(SIGTERM);
      run.WaitUntilTaken(false);
      break;
    case Stop::kInterruptTwice:
      run.Child().Signal(SIGINT);
      run.WaitUntilTaken(false);
      run.Child().Signal(SIGINT);
      break;
  }
  run.Resume();
  const Ended ended = run.Finish();
  EXPECT_EQ(ended.exit_code, c.exit_code) << ended.terminal;
  EXPECT_EQ(ended.signal, c.signal) << ended.terminal;

  const std::string files = std::to_string(LibFiles());
  // The first line, drawn before any copy: the count, the bytes, the plan's total. The width is
  // that of the terminal.
  // (A program killed by its second SIGINT dies in that first write.)
  const std::string first = "\rInstalling 0/" + files + " files, 0 B of ";
  if (c.signal == 0) {
    EXPECT_NE(ended.terminal.find(first), std::string::npos) << ended.terminal;
  }
  std::istringstream lines(ended.terminal);
  // Every drawing of the progress line fits; the message at the end is a line of its own.
  for (std::string line; std::getline(lines, line, '\r');) {
    if (line.find("dorvane-cli: ") == std::string::npos) {
      EXPECT_LT(line.size(), 60u) << line;
    }
  }
  if (c.stop == Stop::kNone || c.exit_code >= 0) {
    // Cleared before the program ends: the last line drawn is overwritten by spaces. Once the
    // copies are made, the line says that the program waits for the disk; after a stop, it counts
    // the originals going back.
    const std::size_t last_copy_draw = ended.terminal.rfind("\rInstalling");
    ASSERT_NE(last_copy_draw, std::string::npos);
    const std::size_t flush_draw = ended.terminal.rfind("\rWriting to disk\u2026");
    if (c.stop == Stop::kNone) {
      ASSERT_NE(flush_draw, std::string::npos) << ended.terminal;
      EXPECT_GT(flush_draw, last_copy_draw);
    }
    std::size_t last_draw =
        flush_draw != std::string::npos ? std::max(flush_draw, last_copy_draw) : last_copy_draw;
    // After a stop, the last drawing is the count of the originals going back.
    if (const std::size_t stopping = ended.terminal.rfind("\rStopping");
        stopping != std::string::npos && stopping > last_draw)
      last_draw = stopping;
    const std::size_t clear = ended.terminal.find('\r', last_draw + 1);
    ASSERT_NE(clear, std::string::npos) << "the line was not cleared";
    const std::size_t back = ended.terminal.find('\r', clear + 1);
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(ended.terminal.find_first_not_of(' ', clear + 1), back) << "the line was not cleared";
  }
  if (c.exit_code > 1) {
    const std::string message = "Abgebrochen: 0 von " + files + " Dateien wurden installiert.";
    EXPECT_NE(ended.terminal.find(message), std::string::npos) << ended.terminal;
  }
  if (c.stop == Stop::kNone) {
    for (const auto& source : fixture_->LibA()) {
      EXPECT_EQ(test::ReadBytes(fixture_->Fa() + test::Sep() + BareName(source)), test::ReadBytes(source));
    }
  }

  EXPECT_EQ(fixture_->Violations(), "");
  try {
    TLibStore().UninstallLibs(fixture_->Fa());
  } catch (const Exception& failure) {
    ADD_FAILURE() << "the uninstall afterwards failed: " << failure.Message();
  }
  EXPECT_EQ(fixture_->DifferencesAfterCleanUninstall(), "");
}

INSTANTIATE_TEST_SUITE_P(Stops, TerminalTest,
                         ::testing::Values(StopCase{"RunsThrough", Stop::kNone, 0, 0},
                                           StopCase{"CtrlC", Stop::kCtrlC, 130, 0},
                                           StopCase{"Terminate", Stop::kTerminate, 143, 0},
                                           StopCase{"InterruptTwice", Stop::kInterruptTwice, -1, SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Into a file the line is drawn only when asked for.
class ProgressOptionTest : public test::TempDirTest {};

TEST_F(ProgressOptionTest, AFileGetsTheLineOnlyWithTheOption) {
  const test::LibFixture fixture(Dir(), test::FixtureSize{});
  struct Case {
    std::vector<std::string> options;
    bool drawn;
  };
  const Case cases[] = {{{}, false}, {{"--progress"}, true}, {{"--progress", "--no-progress"}, false}};
  for (const auto& option_case : cases) {
    fixture.Reset();
    test::Arguments arguments = {"add", fixture.Fa(), fixture.LibADirectory()};
    arguments.insert(arguments.begin() + 1, option_case.options.begin(), option_case.options.end());
    const test::Outcome outcome = test::RunCli(arguments, PathOf("err.txt"));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("\rInstalling 0/") != std::string::npos, option_case.drawn)
        << ::testing::PrintToString(option_case.options) << ": " << outcome.err;
  }
}

}  // namespace

// On a terminal the listings quote a name that would split its line or drive the terminal; the same
// listing into a pipe is as the manifest records it.
class NameQuotingOnATerminalTest : public test::TempDirTest {};

TEST_F(NameQuotingOnATerminalTest, InstalledQuotesNamesHoldingControlCharacters) {
  const std::string fa = MakeDir("fa");
  test::WriteBytes(fa + "/dorvane.dat",
                   fa + "/a\nb.dll\r\n" + fa + "/\x1b[2Jclear.dll\r\n" + fa + "/plain.dll\r\n");
  TerminalRun run({"installed", fa});
  ASSERT_TRUE(run.Started());
  run.Resume();
  const Ended ended = run.Finish();
  EXPECT_EQ(ended.exit_code, 0);
  // The terminal turns each line feed into CR LF.
  EXPECT_EQ(ended.terminal,
            "\"" + fa + "/a\\nb.dll\"\r\n\"" + fa + "/\\x1B[2Jclear.dll\"\r\n" + fa + "/plain.dll\r\n");

  const test::Outcome piped = test::RunCli({"installed", fa}, PathOf("err.txt"));
  EXPECT_EQ(piped.out, fa + "/a\nb.dll\n" + fa + "/\x1b[2Jclear.dll\n" + fa + "/plain.dll\n");
}
