// One operation at a time in an FA directory, and no place taken twice: the directory's lock, a
// copy that never replaces a file another program wrote meanwhile, and an uninstall that names
// every original it has to leave in the backup.
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "store/backup.h"
#include "store/fingerprints.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "store/messages.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include "platform/path.h"
#endif

namespace {

namespace fs = std::filesystem;
using Kind = TFileFailure::Kind;

class OneOperationTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Bak(const std::string& name) const { return Fa(kBackupFolderName) + test::Sep() + name; }
  std::string Lib(const std::string& name, const std::string& bytes) const {
    const std::string path = lib_ + test::Sep() + name;
    test::WriteBytes(path, bytes);
    return path;
  }

  // Every entry below the FA directory with its bytes ("<dir>" for a folder).
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(fa_)) {
      const std::string name = fs::relative(entry.path(), fa_).generic_string();
      // The Windows lock's own file, while a lock is held.
      if (name == platform::kDirectoryLockName) continue;
      // The fingerprints, which an uninstall leaves empty.
      if (name == kFingerprintFileName && test::ReadBytes(entry.path().string()).empty()) continue;
      tree[name] = entry.is_directory() ? "<dir>" : test::ReadBytes(entry.path().string());
    }
    return tree;
  }

  template <class F>
  std::vector<TFileFailure> Failures(F&& call) {
    try {
      call();
    } catch (const ELibOperationError& error) {
      message_ = error.Message();
      return error.Failures();
    }
    message_.clear();
    return {};
  }

  TLibStore store_;
  std::string fa_;
  std::string lib_;
  std::string message_;
};

TEST_F(OneOperationTest, TheLockIsExclusiveAndReleasedWithItsHolder) {
  auto first = platform::DirectoryLock::Take(fa_);
  ASSERT_TRUE(first) << first.code();
  EXPECT_TRUE(first->Held());
  // A second holder in this very process is refused like one in another.
  const auto second = platform::DirectoryLock::Take(fa_);
  EXPECT_EQ(second.code(), platform::kSharingViolation);
  // Another directory is another lock.
  EXPECT_TRUE(platform::DirectoryLock::Take(lib_));
  first->Release();
  EXPECT_FALSE(first->Held());
  EXPECT_TRUE(platform::DirectoryLock::Take(fa_)) << "a released lock is free again";
  // It leaves nothing in the directory once it is released.
  EXPECT_TRUE(Tree().empty());

  const auto missing = platform::DirectoryLock::Take(Fa("gone"));
  EXPECT_TRUE(missing.code() == platform::kFileNotFound || missing.code() == platform::kPathNotFound)
      << missing.code();
  test::WriteBytes(Fa("file"), "x");
  EXPECT_EQ(platform::DirectoryLock::Take(Fa("file")).code(), platform::kPathNotFound);
}

// While another operation holds the directory, each operation is refused before it reads or
// changes anything, with a message that names the directory.
TEST_F(OneOperationTest, AnOperationThatFindsTheLockTakenChangesNothing) {
  test::WriteBytes(Fa("x.dll"), "orig x");
  store_.AddLib(fa_, {Lib("x.dll", "A x"), Lib("new.dll", "A new")});
  const auto before = Tree();
  const std::vector<std::string> lib_b = {Lib("y.dll", "B y")};
  struct Case {
    const char* name;
    void (*run)(TLibStore&, const std::string&, const std::vector<std::string>&);
  };
  const Case cases[] = {
      {"add", [](TLibStore& s, const std::string& fa, const auto& lib) { s.AddLib(fa, lib); }},
      {"uninstall", [](TLibStore& s, const std::string& fa, const auto&) { s.UninstallLibs(fa); }},
      {"change", [](TLibStore& s, const std::string& fa, const auto& lib) { s.ChangeToNewLib(fa, lib); }},
  };
  auto other = platform::DirectoryLock::Take(fa_);
  ASSERT_TRUE(other);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run(store_, fa_, lib_b);
      ADD_FAILURE() << "not refused";
    } catch (const ELibOperationError& error) {
      ADD_FAILURE() << "ran: " << error.Message();
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "Ein anderer Vorgang arbeitet gerade im FA-Verzeichnis " + fa_);
    }
    EXPECT_EQ(Tree(), before);
  }
  // What the store records for the programs' lists is read without the lock.
  EXPECT_EQ(store_.InstalledFiles(fa_).size(), 2u);

  other->Release();
  store_.ChangeToNewLib(fa_, lib_b);
  EXPECT_EQ(test::ReadBytes(Fa("x.dll")), "orig x");
  EXPECT_EQ(test::ReadBytes(Fa("y.dll")), "B y");
  // The store holds nothing once an operation has ended, also a failed one.
  EXPECT_TRUE(platform::DirectoryLock::Take(fa_));
  EXPECT_THROW(store_.AddLib(fa_, {lib_ + test::Sep() + "missing.dll"}), ELibOperationError);
  EXPECT_TRUE(platform::DirectoryLock::Take(fa_));
}

TEST_F(OneOperationTest, AMissingFaDirectoryIsReportedAsBefore) {
  try {
    store_.UninstallLibs(Fa("gone"));
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 3);
  }
}

TEST_F(OneOperationTest, ACopyToAFreePlaceNeverReplacesWhatCameToStandThere) {
  const std::string source = Lib("a.dll", "lib a");
  ASSERT_TRUE(platform::CopyFileToFreePlace(source, Fa("a.dll")));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "lib a");
  test::WriteBytes(Fa("b.dll"), "written by the game");
  EXPECT_EQ(platform::CopyFileToFreePlace(source, Fa("b.dll")).code(), platform::kFileExists);
  EXPECT_EQ(test::ReadBytes(Fa("b.dll")), "written by the game");
#ifndef _WIN32
  // Nor is anything written through a link that was planted there, one leading nowhere included.
  fs::create_symlink(Fa("target"), Fa("link.dll"));
  EXPECT_EQ(platform::CopyFileToFreePlace(source, Fa("link.dll")).code(), platform::kFileExists);
  EXPECT_FALSE(test::Exists(Fa("target")));
#endif
}

// After dorvane.dat was deleted by hand, the lib's file at an original's place is recorded no
// more; the uninstall cannot put the original back and says so, naming each.
TEST_F(OneOperationTest, AnUninstallNamesEveryOriginalItLeavesWaiting) {
  test::WriteBytes(Fa("x.dll"), "orig x");
  test::WriteBytes(Fa("y.dll"), "orig y");
  test::WriteBytes(Fa("z.dll"), "orig z");
  store_.AddLib(fa_, {Lib("x.dll", "A x"), Lib("y.dll", "A y"), Lib("z.dll", "A z")});
  fs::remove(Fa("dorvane.dat"));
  fs::remove(Fa("z.dll"));  // this place is free: its original goes back
  const auto failures = Failures([&] { store_.UninstallLibs(fa_); });
  ASSERT_EQ(failures.size(), 2u) << message_;
  EXPECT_EQ(failures[0].kind, Kind::kWaiting);
  EXPECT_EQ(failures[0].path, Fa("x.dll"));
  EXPECT_EQ(failures[1].path, Fa("y.dll"));
  EXPECT_EQ(message_, "2 Originale bleiben in dorvane.bak, da an ihrem Platz andere Dateien stehen:\n" +
                          Fa("x.dll") + "\n" + Fa("y.dll"));
  EXPECT_EQ(test::ReadBytes(Fa("z.dll")), "orig z");
  EXPECT_EQ(test::ReadBytes(Bak("x.dll")), "orig x");
  EXPECT_EQ(test::ReadBytes(Fa("x.dll")), "A x");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "") << "nothing is recorded for a later uninstall to delete";
}

#ifdef _WIN32

// A place whose path has the 259 characters that the ANSI calls take: the temporary names beside
// it are shortened to fit, so it installs, changes and uninstalls. Its place in dorvane.bak would
// be longer, so an original standing there is not replaced.
TEST_F(OneOperationTest, APlaceOfTheLongestPathInstallsChangesAndUninstalls) {
  constexpr std::size_t kLongestPath = 259;
  ASSERT_LT(fa_.size() + 1, kLongestPath - 4);
  const std::size_t length = kLongestPath - fa_.size() - 1;
  ASSERT_LE(length, 255u) << "the temporary directory's path is too short for one name to fill";
  const std::string name = std::string(length - 4, 'n') + ".pak";
  const std::string target = Fa(name);
  ASSERT_EQ(target.size(), kLongestPath);
  const std::string lib_a = MakeDir("a");
  const std::string lib_b = MakeDir("b");
  test::WriteBytes(lib_a + "\\" + name, "lib a");
  test::WriteBytes(lib_b + "\\" + name, "lib b");

  store_.AddLib(fa_, {lib_a + "\\" + name});
  EXPECT_EQ(test::ReadBytes(target), "lib a");
  store_.AddLib(fa_, {lib_b + "\\" + name});
  EXPECT_EQ(test::ReadBytes(target), "lib b");
  store_.ChangeToNewLib(fa_, {lib_a + "\\" + name});
  EXPECT_EQ(test::ReadBytes(target), "lib a");
  store_.UninstallLibs(fa_);
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{"dorvane.dat", ""}}));

  // Where the system cannot reach the original's place in the backup, the copy is refused and the
  // original stays, the report naming the place that was too long (the target the system took);
  // where it can, the original waits there. Either way the uninstall leaves it.
  test::WriteBytes(target, "orig");
  const auto failures = Failures([&] { store_.AddLib(fa_, {lib_a + "\\" + name}); });
  if (failures.empty()) {
    EXPECT_EQ(test::ReadBytes(target), "lib a");
  } else {
    ASSERT_EQ(failures.size(), 1u) << message_;
    EXPECT_EQ(failures[0].kind, Kind::kCopy);
    EXPECT_EQ(failures[0].path, Fa("dorvane.bak") + "\\" + name);
    EXPECT_TRUE(failures[0].reason.IsSystem() && IsNameTooLong(failures[0].reason.SystemCode())) << message_;
    EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{name, "orig"}, {"dorvane.dat", ""}}));
  }
  store_.UninstallLibs(fa_);
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{name, "orig"}, {"dorvane.dat", ""}}));
}

#else

TEST_F(OneOperationTest, TheLockOfAKilledProcessIsFreeAtOnce) {
  test::HeldFile holder(test::HeldFile::Mode::kDirectoryLock, fa_);
  EXPECT_TRUE(holder.Holding());
  EXPECT_EQ(platform::DirectoryLock::Take(fa_).code(), platform::kSharingViolation);
  holder.Kill();
  EXPECT_TRUE(platform::DirectoryLock::Take(fa_));
}

// A game (or its launcher) that writes its settings file anew as soon as it is missing, running
// beside an install that replaces that file and an uninstall that puts its original back. The
// writer's version is never destroyed: it stays at its place, or is kept in the backup; and a run
// that found it there says so.
class RecreatingWriter {
 public:
  explicit RecreatingWriter(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~RecreatingWriter() { Versions(); }
  // The versions it wrote, in order.
  std::vector<std::string> Versions() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return versions_;
  }

 private:
  void Run() {
    while (!stop_) {
      if (::access(path_.c_str(), F_OK) == 0) continue;
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) continue;  // someone else filled the place first
      const std::string bytes = "written by the game " + std::to_string(versions_.size() + 1);
      (void)::write(fd, bytes.data(), bytes.size());
      ::close(fd);
      versions_.push_back(bytes);
    }
  }

  std::string path_;
  std::atomic<bool> stop_{false};
  std::vector<std::string> versions_;
  std::thread thread_;
};

TEST_F(OneOperationTest, AFileWrittenAnewDuringAnOperationIsNeverDestroyed) {
  // Many files before the settings file in the list, so that the writer has time to see its file
  // missing while the others are copied or deleted.
  std::vector<std::string> lib;
  for (int i = 0; i < 60; ++i) lib.push_back(Lib("f" + std::to_string(i) + ".dat", std::string(4000, 'a')));
  lib.push_back(Lib("game.cfg", "lib cfg"));
  std::vector<std::string> uninstall_lib;
  uninstall_lib.push_back(Lib("game.cfg", "lib cfg"));
  for (int i = 0; i < 60; ++i) uninstall_lib.push_back(lib[static_cast<std::size_t>(i)]);
  const std::string cfg = Fa("game.cfg");

  int install_wins = 0;
  int uninstall_wins = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(fa_);
    test::MakeDirectory(fa_);
    test::WriteBytes(cfg, "orig cfg");

    std::vector<std::string> versions;
    std::vector<TFileFailure> failures;
    {
      RecreatingWriter writer(cfg);
      failures = Failures([&] { store_.AddLib(fa_, lib); });
      versions = writer.Versions();
    }
    EXPECT_EQ(test::ReadBytes(Bak("game.cfg")), "orig cfg");
    if (versions.empty()) {
      EXPECT_TRUE(failures.empty()) << message_;
      EXPECT_EQ(test::ReadBytes(cfg), "lib cfg");
    } else {
      ++install_wins;
      ASSERT_EQ(versions.size(), 1u) << "its file was taken away again";
      EXPECT_EQ(test::ReadBytes(cfg), versions[0]);
      ASSERT_EQ(failures.size(), 1u) << message_;
      EXPECT_EQ(failures[0].kind, Kind::kCopy);
      EXPECT_EQ(failures[0].path, cfg);
      EXPECT_EQ(failures[0].reason.Text(),
                std::string(messages::kWrittenMeanwhile) + "; das Original liegt in dorvane.bak");
      EXPECT_EQ(store_.InstalledFiles(fa_).size(), 60u) << "the writer's file is not recorded";
      // Its original waits until its place is free again.
      fs::remove(cfg);
    }
    store_.UninstallLibs(fa_);
    EXPECT_EQ(test::ReadBytes(cfg), "orig cfg");

    // Now the uninstall, the settings file first in the list of places, so that it is deleted
    // first and put back last.
    store_.AddLib(fa_, uninstall_lib);
    {
      RecreatingWriter writer(cfg);
      failures = Failures([&] { store_.UninstallLibs(fa_); });
      versions = writer.Versions();
    }
    if (versions.empty()) {
      EXPECT_TRUE(failures.empty()) << message_;
      EXPECT_EQ(test::ReadBytes(cfg), "orig cfg");
      continue;
    }
    ++uninstall_wins;
    ASSERT_EQ(versions.size(), 1u) << "its file was taken away again";
    EXPECT_EQ(test::ReadBytes(cfg), versions[0]);
    EXPECT_EQ(test::ReadBytes(Bak("game.cfg")), "orig cfg");
    ASSERT_EQ(failures.size(), 1u) << message_;
    EXPECT_EQ(failures[0].kind, Kind::kWaiting);
    EXPECT_EQ(failures[0].path, cfg);
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "") << "a later uninstall would delete the writer's file";
    // And a later uninstall leaves it alone, and says again why the original waits.
    const auto again = Failures([&] { store_.UninstallLibs(fa_); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, Kind::kWaiting);
    EXPECT_EQ(test::ReadBytes(cfg), versions[0]);
  }
  // The writer sees a free place within microseconds; the copies and deletions in between take
  // far longer, so it wins most rounds.
  EXPECT_GT(install_wins, 0) << "the writer never found its place free during an install";
  EXPECT_GT(uninstall_wins, 0) << "the writer never found its place free during an uninstall";
  std::cout << "writer won " << install_wins << " installs and " << uninstall_wins << " uninstalls\n";
}

// Names up to the longest a name may be: every name the store forms beside one (the temporary file
// of a copy, the leftover it sweeps) fits as well, and install, change and uninstall all work.
TEST_F(OneOperationTest, NamesOfEveryAllowedLengthInstallChangeAndUninstall) {
  for (const std::size_t length : {std::size_t{242}, std::size_t{243}, std::size_t{255}}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    fs::remove_all(fa_);
    test::MakeDirectory(fa_);
    const std::string name = std::string(length - 4, 'n') + ".pak";
    const std::string target = Fa(name);
    test::WriteBytes(target, "orig");
    const std::string lib_a = MakeDir("a" + std::to_string(length));
    const std::string lib_b = MakeDir("b" + std::to_string(length));
    test::WriteBytes(lib_a + "/" + name, "lib a");
    test::WriteBytes(lib_b + "/" + name, "lib b");

    store_.AddLib(fa_, {lib_a + "/" + name});
    EXPECT_EQ(test::ReadBytes(target), "lib a");
    EXPECT_EQ(test::ReadBytes(Bak(name)), "orig");
    // A second install over the recorded file copies through the temporary file beside it.
    store_.AddLib(fa_, {lib_b + "/" + name});
    EXPECT_EQ(test::ReadBytes(target), "lib b");
    store_.ChangeToNewLib(fa_, {lib_a + "/" + name});
    EXPECT_EQ(test::ReadBytes(target), "lib a");
    // What a copy cut off by a crash leaves beside the place goes with it.
    const std::string leftover = platform::TemporaryPathBeside(target);
    test::WriteBytes(leftover, "half");
    store_.UninstallLibs(fa_);
    EXPECT_EQ(test::ReadBytes(target), "orig");
    EXPECT_FALSE(test::Exists(leftover));
    EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{name, "orig"}, {"dorvane.dat", ""}}));
  }
}

TEST(TemporaryNameTest, FitsTheLongestNameAndTellsLongNamesApart) {
  for (std::size_t length = 1; length <= 255; ++length) {
    const std::string target = "/fa/" + std::string(length, 'x');
    const std::string temporary = platform::TemporaryPathBeside(target);
    const std::string name = temporary.substr(4);
    EXPECT_LE(name.size(), 255u) << length;
    EXPECT_TRUE(platform::IsLeftoverName(name)) << length;
    EXPECT_NE(name, std::string(length, 'x'));
    EXPECT_EQ(temporary.substr(0, 4), "/fa/");
  }
  // Two long names that differ only at their end have temporary names of their own.
  const std::string common(250, 'c');
  EXPECT_NE(platform::TemporaryPathBeside("/fa/" + common + "1.pak"),
            platform::TemporaryPathBeside("/fa/" + common + "2.pak"));
  // A cut never splits a character: "ä" is two bytes.
  std::string umlauts;
  while (umlauts.size() < 254) umlauts += "\xc3\xa4";
  const std::string cut = platform::TemporaryPathBeside(umlauts);
  const std::size_t tilde = cut.rfind('~');
  ASSERT_NE(tilde, std::string::npos);
  EXPECT_EQ((tilde - 1) % 2, 0u) << "a character was cut";
}

#endif

}  // namespace
