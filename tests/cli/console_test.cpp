// The companion's output on a system of another ANSI code page (the test is run once with each;
// DORVANE_TEST_CODE_PAGE names the one it must find): into a pipe or a file the names go byte for
// byte as the system names them and the manifest records them, and a console shows every
// character of a name and of a message as it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/win32/ansi_text.h"

namespace {

struct TConsoleCase {
  unsigned code_page;
  const char* directory;  // bytes of the code page
  const wchar_t* directory_wide;
  const char* file;
  const wchar_t* file_wide;
  const wchar_t* deleted;  // "gelöscht" as the code page has it
};

using test::Ansi;
using test::Utf8;
using test::WriteAnsiFile;

const TConsoleCase kCases[] = {
    // A console of code page 437 would show the same bytes as "Öl?" and "Grüße" as "Gr├╝├ƒe".
    {1252, "\xd6l\x80", L"\u00d6l\u20ac", "Gr\xfc\xdf" "e.txt", L"Gr\u00fc\u00dfe.txt", L"gel\u00f6scht"},
    // The second byte of the first character of each name is a backslash's code.
    {932, "\x83\x5c\x83\x74\x83\x67", L"\u30bd\u30d5\u30c8", "\x95\x5c.txt", L"\u8868.txt", L"geloscht"},
};

class ConsoleOutputTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    if (const char* expected = std::getenv("DORVANE_TEST_CODE_PAGE")) {
      ASSERT_EQ(::GetACP(), std::stoul(expected)) << "the system's ANSI code page is not the one asked for";
    }
    for (const auto& c : kCases) {
      if (c.code_page == ::GetACP()) case_ = &c;
    }
    if (case_ == nullptr) GTEST_SKIP() << "no case for code page " << ::GetACP();
    fa_ = Dir() + "\\" + case_->directory;
    ASSERT_TRUE(::CreateDirectoryA(fa_.c_str(), nullptr)) << ::GetLastError();
    file_ = fa_ + "\\" + case_->file;
    // A recorded file that cannot be deleted: the uninstall names it in a message.
    WriteAnsiFile(file_, "installed");
    ASSERT_TRUE(::SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_READONLY));
    WriteAnsiFile(fa_ + "\\dorvane.dat", file_ + "\r\n");
  }

  void TearDown() override {
    if (!file_.empty()) ::SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
    test::TempDirTest::TearDown();
  }

  std::wstring WideFile() const {
    return test::AnsiWide(Dir()) + L"\\" + case_->directory_wide + L"\\" + case_->file_wide;
  }
  std::wstring NotDeletedText() const {
    return std::wstring(L"1 Datei konnte nicht ") + case_->deleted + L" werden: " + WideFile() +
           L": Dateizugriff verweigert.";
  }

  const TConsoleCase* case_ = nullptr;
  std::string fa_;
  std::string file_;
};

TEST_F(ConsoleOutputTest, APipeAndAFileGetTheNamesAndMessagesAsTheSystemNamesThem) {
  const std::string err = PathOf("err.txt");
  const test::Outcome listed = test::RunCli({"installed", fa_}, err);
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(listed.out_bytes, file_ + "\r\n") << "the bytes of the manifest";
  const test::Outcome ended = test::RunCli({"--null", "installed", fa_}, err);
  EXPECT_EQ(ended.out_bytes, file_ + std::string(1, '\0'));

  const test::Outcome failed = test::RunCli({"uninstall", fa_}, err);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(test::ReadBytes(err), "dorvane-cli: " + Ansi(NotDeletedText()) + "\r\n");
}

// The whole text of the console's screen buffer, its rows without their trailing blanks.
std::vector<std::wstring> ScreenRows(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return {};
  std::vector<std::wstring> rows;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, row.data(), info.dwSize.X, COORD{0, y}, &read);
    row.resize(read);
    row.erase(row.find_last_not_of(L' ') + 1);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Joins the rows that one long line wrapped onto.
std::wstring ScreenText(HANDLE console) {
  std::wstring text;
  for (const auto& row : ScreenRows(console)) text += row;
  return text;
}

TEST_F(ConsoleOutputTest, AConsoleShowsEveryCharacterOfANameAndOfAMessage) {
  // A console of the test's own, which the companion shares as a program started from cmd.exe does.
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE console = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  const HANDLE old_out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE old_err = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, console);
  ::SetStdHandle(STD_ERROR_HANDLE, console);
  // A console of another code page than the ANSI one, as every console of the system has.
  ::SetConsoleOutputCP(437);

  // The test's own text, read back first.
  const std::wstring mark = L"marker \u00d6";
  DWORD written = 0;
  ::WriteConsoleW(console, mark.data(), static_cast<DWORD>(mark.size()), &written, nullptr);
  for (const char* command : {"installed", "uninstall"}) {
    test::ChildProcess child({test::SupportProgram("dorvane-cli"), command, fa_});
    ASSERT_TRUE(child.Started()) << child.Failure();
    child.Wait();
  }
  const std::wstring screen = ScreenText(console);
  ::SetStdHandle(STD_OUTPUT_HANDLE, old_out);
  ::SetStdHandle(STD_ERROR_HANDLE, old_err);
  ::CloseHandle(console);
  ::FreeConsole();

  // Wine's console needs the display (scripts/test-windows.sh gives one).
  ASSERT_NE(screen.find(mark), std::wstring::npos) << "the console cannot be read back: " << Utf8(screen);
  EXPECT_NE(screen.find(WideFile()), std::wstring::npos) << Utf8(screen);
  EXPECT_NE(screen.find(L"dorvane-cli: " + NotDeletedText()), std::wstring::npos) << Utf8(screen);
}

}  // namespace
