// dorvane.exe as the launcher starts it: its show request, its taskbar entry and its ends, seen
// from outside the process through its windows.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/win32/win32_test_support.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_host.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for a condition, a few seconds at most.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

struct TWindowSearch {
  DWORD process;
  const char* class_name;
  HWND found;
};

BOOL CALLBACK NoteIfSought(HWND window, LPARAM search_pointer) {
  auto& search = *reinterpret_cast<TWindowSearch*>(search_pointer);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != search.process || test::ClassOf(window) != search.class_name) return TRUE;
  search.found = window;
  return FALSE;
}

// The program started in a directory of its own, with a show request or none.
class TRunningProgram {
 public:
  TRunningProgram(const std::string& executable, const std::string& directory,
                  std::optional<WORD> show_code) {
    test::ChildOptions options;
    options.directory = directory;
    options.show_window = show_code;
    child_.emplace(std::vector<std::string>{executable}, options);
    if (!child_->Started()) return;
    // A handle of the test's own, since only the system's waits tell when the program is idle.
    const HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(child_->Id()));
    if (process == nullptr) return;
    ::WaitForInputIdle(process, 20000);
    ::CloseHandle(process);
  }

  bool Started() const { return child_->Started(); }

  // A top-level window of the program, by its class; none while there is none.
  HWND Window(const char* class_name) const {
    TWindowSearch search{static_cast<DWORD>(child_->Id()), class_name, nullptr};
    ::EnumWindows(NoteIfSought, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  HWND Main() const { return Window(TWin32MainWindow::kClassName); }
  HWND Application() const { return Window(TWin32Host::kApplicationClassName); }

  // The exit code once the program has ended, within a few seconds; none when it goes on.
  std::optional<DWORD> ExitCode() {
    const auto ended = child_->WaitFor(std::chrono::seconds(10));
    if (!ended) return std::nullopt;
    return static_cast<DWORD>(ended->code);
  }

 private:
  // Killed at the end of the test when it still runs.
  std::optional<test::ChildProcess> child_;
};

class ProgramTest : public test::TempDirTest {
 protected:
  // The program under a name of the test's choosing, in the directory it starts in.
  std::string Program(const std::string& name) {
    const std::string copy = PathOf(name);
    fs::copy_file(test::SupportProgram("dorvane"), copy);
    return copy;
  }
  bool SettingsRead() const { return test::Exists(PathOf("dorvane.ini")); }
};

TEST_F(ProgramTest, ANormalStartShowsTheWindowWithTheTitleOnTheTaskbarEntry) {
  TRunningProgram program(Program("MYAPP.EXE"), Dir(), SW_SHOWNORMAL);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(Eventually([&] { return program.Main() != nullptr && ::IsWindowVisible(program.Main()); }));
  EXPECT_EQ(test::TextOf(program.Application()), "Myapp");
  EXPECT_EQ(test::TextOf(program.Main()), "Zanth's Dorvane beta1");
  EXPECT_FALSE(::IsZoomed(program.Main()));
  EXPECT_TRUE(Eventually([&] { return SettingsRead(); })) << "the first activation reads the settings";

  // The close box: the program ends, saving nothing.
  ::PostMessageA(program.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(Read("dorvane.ini"), "");
}

TEST_F(ProgramTest, AMaximizedStartShowsTheWindowMaximizedAndExitSaves) {
  TRunningProgram program(Program("dorvane.exe"), Dir(), SW_SHOWMAXIMIZED);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(Eventually([&] { return program.Main() != nullptr && ::IsWindowVisible(program.Main()); }));
  EXPECT_TRUE(::IsZoomed(program.Main()));
  EXPECT_TRUE(Eventually([&] { return SettingsRead(); }));

  ::PostMessageA(::GetDlgItem(program.Main(),
                              TWin32MainWindow::kFirstControlId + static_cast<int>(TControlId::kButton3)),
                 BM_CLICK, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(Read("dorvane.ini"), Dir() + "\r\n");
}

TEST_F(ProgramTest, APlainMinimizedRequestStartsNormally) {
  TRunningProgram program(Program("dorvane.exe"), Dir(), SW_SHOWMINIMIZED);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(Eventually([&] { return program.Main() != nullptr && ::IsWindowVisible(program.Main()); }));
  EXPECT_FALSE(::IsIconic(program.Main()));
  EXPECT_FALSE(::IsIconic(program.Application()));
  ::PostMessageA(program.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// Show code 7: only the taskbar entry, minimized; the window and its first activation wait for
// the first restore.
TEST_F(ProgramTest, AMinimizedStartClosedFromTheTaskbarNeverActivates) {
  TRunningProgram program(Program("dorvane.exe"), Dir(), SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(
      Eventually([&] { return program.Application() != nullptr && ::IsIconic(program.Application()); }));
  std::this_thread::sleep_for(300ms);
  ASSERT_NE(program.Main(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(program.Main()));
  EXPECT_FALSE(SettingsRead());

  // Close on the taskbar entry's menu.
  ::PostMessageA(program.Application(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_FALSE(SettingsRead()) << "the settings file was neither read nor created";
}

TEST_F(ProgramTest, AMinimizedStartShowsTheWindowAtTheFirstRestore) {
  TRunningProgram program(Program("dorvane.exe"), Dir(), SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(
      Eventually([&] { return program.Application() != nullptr && ::IsIconic(program.Application()); }));
  ::PostMessageA(program.Application(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(program.Main()); }));
  EXPECT_FALSE(::IsIconic(program.Application()));
  EXPECT_TRUE(Eventually([&] { return SettingsRead(); })) << "the first activation came with the restore";
  ::PostMessageA(program.Main(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

}  // namespace
