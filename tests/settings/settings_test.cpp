/*
 * Tests of TSettings. LoadSettings takes the current directory as the start directory, reads
 * dorvane.ini there and hands its first line to a callback; SaveSettings rewrites that same file
 * with one CRLF-ended line. The fixture makes a "start" directory current before each test and
 * records every handed line, and Raised turns an EInOutError into a value so the IoCode and
 * Message can be checked. Failures are told apart by code: 5 for refused access, 3 for a start
 * directory gone or never set, 2 for a removed current directory, and 32 for a file held for
 * writing elsewhere.
 */
#include "settings/settings.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/current_directory.h"
#include "platform/path_style.h"
#include "platform/system_text.h"
#include "store/io_error.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class SettingsTest : public test::TempDirTest {
 protected:
  // The start directory has to be current before Load, because the tests expect StartDirectory to
  // equal it afterwards.
  void SetUp() override {
    test::TempDirTest::SetUp();
    start_ = MakeDir("start");
    fs::current_path(start_);
  }
  // The file that Load and Save are expected to use, inside the start directory.
  std::string Ini() const { return start_ + test::Sep() + "dorvane.ini"; }

  // Loads, recording every line handed to the directory tree.
  void Load() {
    settings_.LoadSettings([this](const std::string& line) { handed_.push_back(line); });
  }

  // Returns the EInOutError that call throws, or nullopt if call returns normally; any other
  // exception passes through and fails the test.
  template <class F>
  std::optional<EInOutError> Raised(F&& call) {
    try {
      call();
    } catch (const EInOutError& error) {
      return error;
    }
    return std::nullopt;
  }

  std::string start_;
  TSettings settings_;
  // Every line the callback received, in order; it stays empty when nothing was handed over.
  Lines handed_;
};

// Loading without a file still sets the start directory and leaves an empty dorvane.ini behind.
TEST_F(SettingsTest, AMissingFileIsCreatedEmptyAndNothingIsHandedOver) {
  Load();
  EXPECT_EQ(settings_.StartDirectory(), start_);
  EXPECT_EQ(handed_, Lines{});
  ASSERT_TRUE(test::Exists(Ini()));
  EXPECT_EQ(test::ReadBytes(Ini()), "");
}

// handed is nullopt where nothing may reach the callback, which differs from an empty line being
// handed over.
struct LoadCase {
  const char* title;
  std::string bytes;
  std::optional<std::string> handed;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.title;
}

class LoadSettingsTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, HandsOverTheFirstLineUnchanged) {
  const auto& c = GetParam();
  test::WriteBytes(Ini(), c.bytes);
  Load();
  EXPECT_EQ(handed_, c.handed ? Lines{*c.handed} : Lines{});
  EXPECT_EQ(test::ReadBytes(Ini()), c.bytes) << "loading writes nothing";
}

// The handed line loses only its line end: a lone CR ends it but a lone LF does not, so
// "C:\a\nb\r\n" hands "C:\a\nb". A leading Ctrl-Z ends the file before any line, and NUL bytes and
// long lines pass through whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSettingsTest,
    ::testing::Values(LoadCase{"Empty", "", std::nullopt},
                      LoadCase{"CtrlZFirst",
                               "\x1a"
                               "C:\\FA\r\n",
                               std::nullopt},
                      LoadCase{"ThreeLines", "C:\\FA\r\nsecond\r\nthird\r\n", "C:\\FA"},
                      // The tree ignores an empty text; handing it over is what the file says.
                      LoadCase{"EmptyFirstLine", "\r\nC:\\FA\r\n", ""},
                      LoadCase{"RelativeLine", "games\r\n", "games"},
                      LoadCase{"NoLineEnd", "C:\\FA", "C:\\FA"},
                      LoadCase{"CrAlone", "C:\\FA\rsecond", "C:\\FA"},
                      LoadCase{"LfInsideTheLine", "C:\\a\nb\r\n", "C:\\a\nb"},
                      LoadCase{"Nul", std::string("C:\\a\0b\r\n", 8), std::string("C:\\a\0b", 6)},
                      LoadCase{"OddBytes", "\xff\xfe\x83\\ \xe4\r\n", "\xff\xfe\x83\\ \xe4"},
                      LoadCase{"LongLine", std::string(100000, 'x') + "\r\n", std::string(100000, 'x')}));

// The callback sees the start directory as the current one at the moment it receives the line.
TEST_F(SettingsTest, TheLineIsHandedOverWhileTheStartDirectoryIsCurrent) {
  const std::string file = Write("game.exe", "");
  test::WriteBytes(Ini(), file + "\r\n");
  std::string current;
  settings_.LoadSettings([&](const std::string& line) {
    handed_.push_back(line);
    current = *platform::CurrentDirectory();
  });
  EXPECT_EQ(handed_, Lines{file}) << "a file's path is handed over as it stands";
  EXPECT_EQ(current, start_);
}

// Save replaces the whole file, so three lines become one. Saving the same text twice leaves 7
// bytes, the 5 of C:\FA plus CR and LF, and no doubled line.
TEST_F(SettingsTest, SaveWritesTheOneLineAndNothingElse) {
  test::WriteBytes(Ini(), "first\r\nsecond\r\nthird\r\n");
  Load();
  settings_.SaveSettings("C:\\FA");
  EXPECT_EQ(test::ReadBytes(Ini()), "C:\\FA\r\n");
  settings_.SaveSettings("C:\\FA");
  EXPECT_EQ(test::ReadBytes(Ini()).size(), 7u);
}

// Save goes to the file of the start directory fixed at load time, not to the current directory at
// save time.
TEST_F(SettingsTest, SaveWritesTheStartDirectorysFileWhereverTheCurrentDirectoryIs) {
  Load();
  const std::string elsewhere = MakeDir("elsewhere");
  fs::current_path(elsewhere);
  settings_.SaveSettings(elsewhere);
  EXPECT_EQ(test::ReadBytes(Ini()), elsewhere + "\r\n");
  EXPECT_FALSE(test::Exists(elsewhere + test::Sep() + "dorvane.ini"));
}

// A directory in the file's place fails both calls with code 5, and Save must leave that directory
// in place.
TEST_F(SettingsTest, ADirectoryInTheFilesPlaceFailsLoadAndSaveWithCodeFive) {
  test::MakeDirectory(Ini());
  const auto loaded = Raised([&] { Load(); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->IoCode, 5);
  EXPECT_EQ(loaded->Message(), "Dateizugriff verweigert");
  EXPECT_EQ(settings_.StartDirectory(), start_) << "the start directory is set before the file fails";
  EXPECT_EQ(handed_, Lines{});
  const auto saved = Raised([&] { settings_.SaveSettings("C:\\FA"); });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->IoCode, 5);
  EXPECT_TRUE(test::IsDirectory(Ini()));
}

TEST_F(SettingsTest, AStartDirectoryThatTakesNoFilesFailsLoadAndSave) {
  if (platform::NativePathStyle() == platform::PathStyle::kWindows)
    GTEST_SKIP() << "a read-only directory still takes files on Windows";
#ifndef _WIN32
  // Root writes into any directory whose mode forbids it, but not into a read-only file system: one
  // is mounted over the start directory, in a mount namespace of the test's own that goes with it.
  const bool as_root = ::geteuid() == 0;
  // As root, a private mount namespace with recursive private propagation keeps the read-only
  // tmpfs out of sight of other processes; if any step fails, the test is skipped with errno's
  // text.
  if (as_root) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", start_.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
      GTEST_SKIP() << "root writes into read-only directories, and no read-only file system can be "
                      "mounted here ("
                   << std::strerror(errno) << "); run as another user to see the refusal";
    }
  }
  // Detaches the tmpfs however the test ends, so the fixture can remove the start directory; at
  // refers to start_, which outlives this guard.
  struct Unmount {
    bool mounted;
    const std::string& at;
    ~Unmount() {
      if (mounted) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{as_root, start_};
  // Other users are refused by the directory's mode alone.
  if (!as_root) test::SetReadOnly(start_, true);
#else
  test::SetReadOnly(start_, true);
#endif
  // Load fails with code 5 but still sets the start directory, and it creates no file.
  const auto loaded = Raised([&] { Load(); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->IoCode, 5);
  EXPECT_EQ(settings_.StartDirectory(), start_);
  EXPECT_FALSE(test::Exists(Ini()));
  const auto saved = Raised([&] { settings_.SaveSettings("C:\\FA"); });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->IoCode, 5);
}

// Whether the directory is removed or a file takes its name, Save fails with code 3 and the
// system-text form of the German message. Each pass ends by restoring start_ as an empty directory
// for the next pass.
TEST_F(SettingsTest, AStartDirectoryGoneBySaveFailsWithCodeThree) {
  for (const bool replaced_by_a_file : {false, true}) {
    SCOPED_TRACE(replaced_by_a_file ? "replaced by a file" : "removed");
    fs::current_path(start_);
    Load();
    // The start directory is left before removal, since Windows does not remove a process's
    // current directory.
    fs::current_path(Dir());
    fs::remove_all(start_);
    if (replaced_by_a_file) test::WriteBytes(start_, "a file now");
    const auto saved = Raised([&] { settings_.SaveSettings("C:\\FA"); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->IoCode, 3);
    EXPECT_EQ(saved->Message(), platform::SystemTextOf("Ungültiger Dateiname"));
    fs::remove_all(start_);
    test::MakeDirectory(start_);
  }
}

// Reading needs no write access, but Save fails with 5 and keeps the old line.
TEST_F(SettingsTest, AReadOnlyFileLoadsButCannotBeSaved) {
  test::WriteBytes(Ini(), "C:\\FA\r\n");
  test::SetReadOnly(Ini(), true);
  Load();
  EXPECT_EQ(handed_, Lines{"C:\\FA"});
  const auto saved = Raised([&] { settings_.SaveSettings("C:\\Other"); });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->IoCode, 5);
  EXPECT_EQ(saved->Message(), "Dateizugriff verweigert");
  EXPECT_EQ(test::ReadBytes(Ini()), "C:\\FA\r\n");
}

// With the file held for writing elsewhere, Load fails with 32 before any line is handed over.
TEST_F(SettingsTest, AFileHeldForWritingElsewhereFailsTheLoad) {
  test::WriteBytes(Ini(), "C:\\FA\r\n");
  test::HeldFile held(test::HeldFile::Mode::kWrite, Ini());
  ASSERT_TRUE(held.Holding());
  const auto loaded = Raised([&] { Load(); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->IoCode, 32);
  EXPECT_EQ(handed_, Lines{});
}

// An exception from the callback leaves Load unchanged, and the file is left so that the next Save
// can replace it.
TEST_F(SettingsTest, ARefusedDirectoryLeavesTheFileAsItWasAndFreeForTheNextSave) {
  test::WriteBytes(Ini(), "C:\\Gone\r\n");
  const auto loaded =
      Raised([&] { settings_.LoadSettings([](const std::string&) { throw EInOutError(3); }); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->IoCode, 3);
  EXPECT_EQ(test::ReadBytes(Ini()), "C:\\Gone\r\n");
  settings_.SaveSettings("C:\\FA");
  EXPECT_EQ(test::ReadBytes(Ini()), "C:\\FA\r\n");
}

// Before any Load there is no start directory, so Save fails with 3. A removed current directory
// makes Load fail with 2 and leaves StartDirectory empty, and Save must then create no file at
// SettingsPath of the empty text.
TEST_F(SettingsTest, WithoutAStartDirectoryNothingIsSaved) {
  const auto before_load = Raised([&] { settings_.SaveSettings("C:\\FA"); });
  ASSERT_TRUE(before_load);
  EXPECT_EQ(before_load->IoCode, 3);
  if (platform::NativePathStyle() == platform::PathStyle::kWindows)
    GTEST_SKIP() << "Windows does not remove a process's current directory";
  const std::string doomed = MakeDir("doomed");
  fs::current_path(doomed);
  fs::remove(doomed);
  const auto loaded = Raised([&] { Load(); });
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->IoCode, 2);
  EXPECT_EQ(settings_.StartDirectory(), "");
  // Records whether that file already existed, so the check holds either way.
  const bool root_file_before = test::Exists(SettingsPath(""));
  const auto saved = Raised([&] { settings_.SaveSettings("C:\\FA"); });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->IoCode, 3);
  EXPECT_EQ(test::Exists(SettingsPath("")), root_file_before);
}

// The separator is appended even after a root that already ends in one, so "/" gives
// "//dorvane.ini".
TEST(SettingsPathTest, TheSeparatorIsAlwaysInserted) {
  const std::string s = test::Sep();
  const std::string root = platform::NativePathStyle() == platform::PathStyle::kWindows ? "C:\\" : "/";
  EXPECT_EQ(SettingsPath(root), root + s + "dorvane.ini");
  EXPECT_EQ(SettingsPath(root + "games"), root + "games" + s + "dorvane.ini");
}

}  // namespace
