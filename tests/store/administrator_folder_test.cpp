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
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

std::string Hint(const std::string& fa_directory) {
  return "Nur ein Administrator darf im Verzeichnis " + fa_directory + " etwas ändern";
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

  // Makes the FA directory a place of the administrator: on Windows, by naming its folder as
  // Program Files; on Linux, as the temporary folder of a test run as root is already.
  void MakeFaAdministrators() {
#ifdef _WIN32
    _putenv_s("ProgramFiles", Dir().c_str());
#else
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of root needs a test run as root";
    ASSERT_EQ(::chmod(fa_.c_str(), 0755), 0);
#endif
    ASSERT_TRUE(platform::OnlyAdministratorsMayChange(fa_));
  }

  std::string fa_;
  std::string lib_;
  std::vector<std::string> source_;
};

// A folder where the lib's file goes is refused as access denied on both systems; the same
// refusal in a folder of the user's own says nothing of administrators.
TEST_F(AdministratorFolderTest, ARefusedCopyUnderTheAdministratorsFolderSaysWhatToDoOnce) {
  test::MakeDirectory(fa_ + test::Sep() + "a.dll");
  TLibStore store;
#ifdef _WIN32
  _putenv_s("ProgramFiles", "C:\\nowhere");
#else
  ASSERT_EQ(::chmod(fa_.c_str(), 0777), 0);
#endif
  ASSERT_FALSE(platform::OnlyAdministratorsMayChange(fa_));
  std::string message = FailureOf([&] { store.AddLib(fa_, source_); });
  EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(message.find("Administrator"), std::string::npos) << message;

  MakeFaAdministrators();
  if (testing::Test::IsSkipped()) return;
  message = FailureOf([&] { store.AddLib(fa_, source_); });
  EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << message;
  EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << message;
  EXPECT_NE(message.find("Starten Sie das Programm als Administrator"), std::string::npos) << message;
  // The change's own install says it once too.
  message = FailureOf([&] { store.ChangeToNewLib(fa_, source_); });
  EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << message;
  // A failure of another cause says nothing of it.
  message = FailureOf([&] { store.AddLib(fa_, {lib_ + test::Sep() + "missing.dll"}); });
  EXPECT_EQ(message.find("Administrator"), std::string::npos) << message;
}

#ifndef _WIN32
// A folder that refuses every change, as a folder of root refuses a user, whoever runs the test:
// without the write bits, and immutable for root, whom the bits do not stop.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0555);
    if (::geteuid() == 0) immutable_ = SetImmutable(true);
    const std::string probe = path_ + "/.probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      refuses_ = false;
    }
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  ~UnwritableFolder() {
    if (immutable_) SetImmutable(false);
    ::chmod(path_.c_str(), 0755);
  }
  bool Refuses() const { return refuses_; }

 private:
  bool SetImmutable(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::string path_;
  bool immutable_ = false;
  bool refuses_ = true;
};

TEST_F(AdministratorFolderTest, AnUnwritableFolderOfRootRefusesTheInstallAndTheUninstallWithTheHint) {
  MakeFaAdministrators();
  if (testing::Test::IsSkipped()) return;
  TLibStore store;
  // Installed while the folder could still be written, then locked against every change.
  store.AddLib(fa_, source_);
  const struct {
    const char* what;
    std::function<void()> operation;
  } cases[] = {
      {"install", [&] { store.AddLib(fa_, source_); }},
      {"uninstall", [&] { store.UninstallLibs(fa_); }},
      {"change", [&] { store.ChangeToNewLib(fa_, source_); }},
  };
  const UnwritableFolder locked(fa_);
  if (!locked.Refuses()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
  for (const auto& c : cases) {
    const std::string message = FailureOf(c.operation);
    EXPECT_NE(message.find("Dateizugriff verweigert"), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(CountOf(message, Hint(fa_)), 1u) << c.what << ": " << message;
  }
  EXPECT_EQ(test::ReadBytes(fa_ + "/a.dll"), "new") << "the refused operations changed nothing";
}
#endif

}  // namespace
