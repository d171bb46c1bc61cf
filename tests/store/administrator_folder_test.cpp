// An FA directory where only an administrator may change files (under Windows' Program Files, a
// folder of root on Linux): a refused access says so and what to do, once; elsewhere it does not.
#include "platform/administrator_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "store/exception.h"
#include "store/lib_store.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using platform::LiesInAnyOf;
using platform::PathStyle;

TEST(LiesInAnyOfTest, MatchesTheFolderAndWhatLiesInItAndNothingBeside) {
  const std::vector<std::string> windows = {"C:\\Program Files", "C:\\Program Files (x86)\\", "", "C:\\Windows"};
  const struct {
    const char* path;
    PathStyle style;
    bool inside;
  } cases[] = {
      {"C:\\Program Files", PathStyle::kWindows, true},
      {"C:\\Program Files\\Games\\FA", PathStyle::kWindows, true},
      {"c:\\PROGRAM FILES\\games", PathStyle::kWindows, true},
      {"C:/Program Files/Games", PathStyle::kWindows, true},
      {"C:\\Program Files (x86)\\FA", PathStyle::kWindows, true},
      {"C:\\Program Files2\\FA", PathStyle::kWindows, false},
      {"C:\\Programs\\FA", PathStyle::kWindows, false},
      {"D:\\Program Files\\FA", PathStyle::kWindows, false},
      {"C:\\", PathStyle::kWindows, false},
      {"C:\\Windows\\FA", PathStyle::kWindows, true},
      // On POSIX systems a backslash is a character of the name, and case counts.
      {"C:\\Program Files\\FA", PathStyle::kPosix, false},
      {"C:\\Windows", PathStyle::kPosix, true},
      {"c:\\windows", PathStyle::kPosix, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LiesInAnyOf(c.path, windows, c.style), c.inside) << c.path;
  EXPECT_TRUE(LiesInAnyOf("/opt/fa", {"/"}, PathStyle::kPosix));
  EXPECT_TRUE(LiesInAnyOf("/opt/games/fa", {"/opt/games/"}, PathStyle::kPosix));
  EXPECT_FALSE(LiesInAnyOf("/opt/gamesfa", {"/opt/games"}, PathStyle::kPosix));
  EXPECT_FALSE(LiesInAnyOf("/opt/fa", {}, PathStyle::kPosix));
}

// Up to the first letter that the Windows build writes in its code page.
std::string Hint(const std::string& fa_directory) {
  return "Nur ein Administrator darf im Verzeichnis " + fa_directory + " etwas ";
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class AdministratorFolderTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fa_ = MakeDir("FA");
    lib_ = MakeDir("lib");
    test::WriteBytes(lib_ + test::Sep() + "a.dll", "new");
    source_ = {lib_ + test::Sep() + "a.dll"};
  }

  // The message of the operation's failure; empty when it succeeded.
  template <class Operation>
  static std::string FailureOf(Operation operation) {
    try {
      operation();
    } catch (const Exception& failure) {
      return failure.Message();
    }
    return {};
  }

  std::string fa_;
  std::string lib_;
  std::vector<std::string> source_;
};

#ifdef _WIN32
// A folder where the lib's file goes is refused as access denied; under the folder that the
// environment names as Program Files the failure says what to do, once; elsewhere it does not.
TEST_F(AdministratorFolderTest, ARefusedCopyUnderProgramFilesSaysWhatToDoOnce) {
  test::MakeDirectory(fa_ + "\\a.dll");
  TLibStore store;
  _putenv_s("ProgramFiles", "C:\\nowhere");
  ASSERT_FALSE(platform::OnlyAdministratorsMayChange(fa_));
  std::string message = FailureOf([&] { store.AddLib(fa_, source_); });
  EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(message.find("Administrator"), std::string::npos) << message;

  _putenv_s("ProgramFiles", Dir().c_str());
  ASSERT_TRUE(platform::OnlyAdministratorsMayChange(fa_));
  message = FailureOf([&] { store.AddLib(fa_, source_); });
  EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << message;
  EXPECT_NE(message.find("Starten Sie das Programm als Administrator"), std::string::npos) << message;
  // The change's own install says it once too.
  message = FailureOf([&] { store.ChangeToNewLib(fa_, source_); });
  EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << message;
  // A failure of another cause says nothing of it.
  message = FailureOf([&] { store.AddLib(fa_, {lib_ + "\\missing.dll"}); });
  EXPECT_EQ(message.find("Administrator"), std::string::npos) << message;
  _putenv_s("ProgramFiles", "C:\\Program Files");
}
#else
// Runs `work` in a child process that has given up root for the user nobody, as a player runs the
// program, and returns what it wrote.
std::string AsNobody(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string text = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? work() : "cannot become nobody";
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t written = ::write(pipe_ends[1], text.data() + at, text.size() - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// A folder of root that the user may not write refuses the install, the uninstall and the change
// with the hint, once each; a folder of another user that refuses the same says nothing of
// administrators; and root, whom no permission stops, is not told to become administrator.
TEST_F(AdministratorFolderTest, AFolderOfRootRefusesAUserWithTheHintOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of root and a user to refuse need a test run as root";
  TLibStore store;
  store.AddLib(fa_, source_);
  ASSERT_EQ(::chmod(Dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(fa_.c_str(), 0755), 0);
  EXPECT_FALSE(platform::OnlyAdministratorsMayChange(fa_)) << "root is the administrator";
  const struct {
    const char* what;
    std::function<std::string()> operation;
  } cases[] = {
      {"install", [&] { return FailureOf([&] { TLibStore().AddLib(fa_, source_); }); }},
      {"uninstall", [&] { return FailureOf([&] { TLibStore().UninstallLibs(fa_); }); }},
      {"change", [&] { return FailureOf([&] { TLibStore().ChangeToNewLib(fa_, source_); }); }},
  };
  for (const auto& c : cases) {
    const std::string message = AsNobody(c.operation);
    EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << c.what << ": " << message;
    EXPECT_NE(message.find("Starten Sie das Programm als Administrator"), std::string::npos) << message;
  }
  EXPECT_EQ(test::ReadBytes(fa_ + "/a.dll"), "new") << "the refused operations changed nothing";

  // The same folder, another user's: refused alike, but no administrator could help.
  ASSERT_EQ(::chown(fa_.c_str(), 12345, 12345), 0);
  const std::string message = AsNobody(cases[0].operation);
  EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(message.find("Administrator"), std::string::npos) << message;
  ASSERT_EQ(::chown(fa_.c_str(), 0, 0), 0);
}
#endif

}  // namespace
