// A lib's file that the user or the game changed after the install is never deleted or overwritten:
// each way of changing it, met by an uninstall, a change and a second install of the same lib.
// Afterwards the changed version lies, as it was, in dorvane.bak/changed, the report names it, and
// the FA directory is as before the first install.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_text.h"
#include "store/backup.h"
#include "store/fingerprints.h"
#include "store/lib_store.h"
#include "store/verify.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// What stands at a path, links not followed: enough to tell that an entry was moved as it is.
struct Look {
  std::string kind;           // "missing", "file", "folder", "link", "other"
  std::string content;        // a file's bytes, a link's target, a folder's files with their bytes
  fs::file_time_type time{};  // a file's modification time

  bool operator==(const Look& other) const = default;
};

void PrintTo(const Look& look, std::ostream* os) {
  *os << look.kind << " \"" << look.content << "\"";
}

Look LookAt(const std::string& path) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return {"missing", {}, {}};
  if (fs::is_symlink(status)) return {"link", fs::read_symlink(path, error).string(), {}};
  if (fs::is_directory(status)) {
    Look look{"folder", {}, {}};
    for (const auto& entry : fs::directory_iterator(path, error))
      look.content += entry.path().filename().string() + "=" + test::ReadBytes(entry.path().string()) + ";";
    return look;
  }
  if (!fs::is_regular_file(status)) return {"other", {}, {}};
  return {"file", test::ReadBytes(path), fs::last_write_time(path, error)};
}

// The FA directory's own entries, without the tool's files and its backup.
std::map<std::string, Look> FaEntries(const std::string& fa) {
  std::map<std::string, Look> entries;
  for (const auto& entry : fs::directory_iterator(fa)) {
    const std::string name = entry.path().filename().string();
    if (name == "dorvane.dat" || name == kFingerprintFileName || name == kBackupFolderName) continue;
    entries[name] = LookAt(entry.path().string());
  }
  return entries;
}

// Ways in which an installed file changes after its install.
struct Change {
  const char* name;
  void (*apply)(const std::string& path);
};

const auto kLibTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);

const Change kChanges[] = {
    {"EditedToTheSameSize",
     [](const std::string& path) {
       std::string bytes = test::ReadBytes(path);
       bytes[0] = bytes[0] == 'x' ? 'y' : 'x';
       test::WriteBytes(path, bytes);
     }},
    {"EditedToAnotherSize",
     [](const std::string& path) { test::WriteBytes(path, "the user's own settings"); }},
    {"TouchedOnly",
     [](const std::string& path) {
       fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
     }},
    {"ReplacedByAFileOfTheSameSize",
     // Only the time of a copy can tell it apart when the size agrees; a patch the game brings has
     // its own time.
     [](const std::string& path) {
       const std::string bytes(test::ReadBytes(path).size(), 'p');
       fs::remove(path);
       test::WriteBytes(path, bytes);
       fs::last_write_time(path, kLibTime + std::chrono::hours(1));
     }},
    {"ReplacedByAFolder",
     [](const std::string& path) {
       fs::remove(path);
       test::MakeDirectory(path);
       test::WriteBytes(path + test::Sep() + "inside.txt", "the user's file in the folder");
     }},
#ifndef _WIN32
    {"ReplacedByALink",
     [](const std::string& path) {
       fs::remove(path);
       fs::create_symlink("../elsewhere", path);
     }},
    {"ReplacedByAFifo",
     [](const std::string& path) {
       fs::remove(path);
       ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
     }},
#endif
};

enum class Operation { kUninstall, kChange, kInstallAgain };
constexpr const char* kOperationNames[] = {"Uninstall", "Change", "InstallAgain"};

class ChangedFilesFixture : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    // game.cfg has an original that the lib replaces; mod.dll is the lib's alone.
    test::WriteBytes(Fa("game.cfg"), "original settings");
    fs::last_write_time(Fa("game.cfg"), kLibTime - std::chrono::hours(24 * 300));
    test::WriteBytes(Fa("game.exe"), "the game");
    lib_a_ = MakeLib("lib-a", {{"game.cfg", "settings of lib A"}, {"mod.dll", "code of lib A"}});
    lib_b_ = MakeLib("lib-b", {{"mod.dll", "code of lib B"}, {"other.dll", "more of lib B"}});
    before_ = FaEntries(fa_);
  }

  std::vector<std::string> MakeLib(const std::string& name, const std::map<std::string, std::string>& files) {
    const std::string dir = MakeDir(name);
    std::vector<std::string> sources;
    for (const auto& [file, bytes] : files) {
      sources.push_back(dir + test::Sep() + file);
      test::WriteBytes(sources.back(), bytes);
      fs::last_write_time(sources.back(), kLibTime);
    }
    return sources;
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Kept(const std::string& name) const {
    return Fa(kBackupFolderName) + test::Sep() + kChangedFolderName + test::Sep() + name;
  }

  // Runs an operation; the report of the files it kept, empty when it kept none. A failure fails
  // the test.
  std::string Run(Operation operation) {
    try {
      switch (operation) {
        case Operation::kUninstall:
          store_.UninstallLibs(fa_);
          break;
        case Operation::kChange:
          store_.ChangeToNewLib(fa_, lib_b_);
          break;
        case Operation::kInstallAgain:
          store_.AddLib(fa_, lib_a_);
          break;
      }
    } catch (const EChangedFilesKept& report) {
      return report.Message();
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the operation failed: " << failure.Message();
    }
    return {};
  }

  // An uninstall that keeps nothing, after which the FA directory is as before the first install.
  void ExpectCleanUninstallRestoresTheFaDirectory() {
    EXPECT_EQ(Run(Operation::kUninstall), "") << "the uninstall kept a file the tool left";
    EXPECT_EQ(FaEntries(fa_), before_);
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
    EXPECT_EQ(test::ReadBytes(Fa(kFingerprintFileName)), "");
  }

  TLibStore store_;
  std::string fa_;
  std::vector<std::string> lib_a_;
  std::vector<std::string> lib_b_;
  std::map<std::string, Look> before_;
};

class ChangedFilesTest : public ChangedFilesFixture,
                         public ::testing::WithParamInterface<std::tuple<Change, Operation, const char*>> {};

TEST_P(ChangedFilesTest, TheChangedVersionIsKeptAsItIsAndNamed) {
  const auto& [change, operation, name] = GetParam();
  store_.AddLib(fa_, lib_a_);
  change.apply(Fa(name));
  const Look changed = LookAt(Fa(name));

  const std::string report = Run(operation);
  EXPECT_EQ(report,
            Fa(name) +
                platform::SystemTextOf(" wurde nach der Installation verändert; diese Fassung liegt in ") +
                Kept(name));
  EXPECT_EQ(LookAt(Kept(name)), changed);
  // The lib's copy took the place again, or the next lib's.
  const std::string file = name;
  if (operation == Operation::kInstallAgain) {
    EXPECT_EQ(LookAt(Fa(file)).content, file == "mod.dll" ? "code of lib A" : "settings of lib A");
  }
  if (operation == Operation::kChange && file == "mod.dll") {
    EXPECT_EQ(LookAt(Fa(file)).content, "code of lib B");
  }
  if (operation != Operation::kUninstall) ExpectCleanUninstallRestoresTheFaDirectory();

  EXPECT_EQ(FaEntries(fa_), before_);
  EXPECT_EQ(LookAt(Kept(name)), changed) << "the kept version was touched later";
  EXPECT_EQ(KeptChangedVersions(fa_), std::vector<std::string>{Kept(name)});
  EXPECT_EQ(WaitingOriginals(fa_), std::vector<std::string>{})
      << "the kept version was taken for an original";
}

INSTANTIATE_TEST_SUITE_P(EveryWayAndOperation, ChangedFilesTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(Operation::kUninstall, Operation::kChange,
                                                              Operation::kInstallAgain),
                                            ::testing::Values("mod.dll", "game.cfg")),
                         [](const auto& info) {
                           const std::string file = std::get<2>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  kOperationNames[static_cast<int>(std::get<1>(info.param))] + "_" +
                                  file.substr(0, file.find('.'));
                         });

// Where no fingerprint says what the install left, the file is the lib's as it always was.
struct Unnoted {
  const char* name;
  void (*forget)(const std::string& fingerprints, const std::string& path);
};

const Unnoted kUnnoted[] = {
    {"OneFingerprintMissing",
     [](const std::string& fingerprints, const std::string& path) {
       std::string kept;
       std::string line;
       for (const char c : test::ReadBytes(fingerprints)) {
         line += c;
         if (c != '\n') continue;
         if (line.find(path + "\r\n") == std::string::npos) kept += line;
         line.clear();
       }
       test::WriteBytes(fingerprints, kept);
     }},
    {"AnInstallFromBeforeFingerprints",
     [](const std::string& fingerprints, const std::string&) { fs::remove(fingerprints); }},
    {"FingerprintsOfAnyBytes",
     [](const std::string& fingerprints, const std::string& path) {
       test::WriteBytes(fingerprints, "x y " + path + "\r\n-1 " + path +
                                          "\r\n\x1a"
                                          "1 1 " +
                                          path + "\r\n");
     }},
};

class UnnotedFileTest : public ChangedFilesFixture,
                        public ::testing::WithParamInterface<std::tuple<Unnoted, Operation>> {};

TEST_P(UnnotedFileTest, IsHandledAsTheLibsOwn) {
  const auto& [unnoted, operation] = GetParam();
  store_.AddLib(fa_, lib_a_);
  unnoted.forget(Fa(kFingerprintFileName), Fa("mod.dll"));
  std::vector<std::string> findings;
  for (const auto& finding : VerifyFaDirectory(store_, fa_)) findings.push_back(finding.text);
  const std::string unnoted_finding =
      Fa("mod.dll") +
      platform::SystemTextOf(": ohne Fingerabdruck in dorvane.sum, eine Veränderung ist nicht erkennbar");
  EXPECT_NE(std::find(findings.begin(), findings.end(), unnoted_finding), findings.end()) << unnoted_finding;

  EXPECT_EQ(Run(operation), "");
  if (operation != Operation::kUninstall) ExpectCleanUninstallRestoresTheFaDirectory();
  EXPECT_EQ(FaEntries(fa_), before_);
  EXPECT_FALSE(test::Exists(Fa(kBackupFolderName)));
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, UnnotedFileTest,
                         ::testing::Combine(::testing::ValuesIn(kUnnoted),
                                            ::testing::Values(Operation::kUninstall, Operation::kChange,
                                                              Operation::kInstallAgain)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  kOperationNames[static_cast<int>(std::get<1>(info.param))];
                         });

class ChangedFilesCasesTest : public ChangedFilesFixture {};

TEST_F(ChangedFilesCasesTest, AVersionKeptUnderATakenNameIsNumbered) {
  for (const char* edit : {"first edit", "second edit", "third edit"}) {
    store_.AddLib(fa_, lib_a_);
    test::WriteBytes(Fa("mod.dll"), edit);
    EXPECT_NE(Run(Operation::kUninstall), "");
  }
  EXPECT_EQ(KeptChangedVersions(fa_),
            (std::vector<std::string>{Kept("mod.dll"), Kept("mod.dll.2"), Kept("mod.dll.3")}));
  EXPECT_EQ(test::ReadBytes(Kept("mod.dll")), "first edit");
  EXPECT_EQ(test::ReadBytes(Kept("mod.dll.3")), "third edit");
  EXPECT_EQ(FaEntries(fa_), before_);
}

TEST_F(ChangedFilesCasesTest, EveryKeptFileIsNamedOnALineOfItsOwnAfterTheFailures) {
  store_.AddLib(fa_, lib_a_);
  test::WriteBytes(Fa("mod.dll"), "edited");
  test::WriteBytes(Fa("game.cfg"), "edited too");
  const std::string kept_lines =
      Fa("game.cfg") +
      platform::SystemTextOf(" wurde nach der Installation verändert; diese Fassung liegt in ") +
      Kept("game.cfg") + "\n" + Fa("mod.dll") +
      platform::SystemTextOf(" wurde nach der Installation verändert; diese Fassung liegt in ") +
      Kept("mod.dll");
  // A line that names a file outside stays recorded and is reported first.
  const std::string outside = Dir() + test::Sep() + "outside.txt";
  test::WriteBytes(Fa("dorvane.dat"), test::ReadBytes(Fa("dorvane.dat")) + outside + "\r\n");
  try {
    store_.UninstallLibs(fa_);
    ADD_FAILURE() << "nothing reported";
  } catch (const ELibOperationError& failure) {
    EXPECT_EQ(failure.Message(),
              platform::SystemTextOf("1 Datei konnte nicht gelöscht werden: ") + outside +
                  ": liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)\n" +
                  kept_lines);
    EXPECT_EQ(failure.Kept().size(), 2u);
  }
  EXPECT_EQ(FaEntries(fa_), before_);
  EXPECT_EQ(store_.InstalledFiles(fa_), std::vector<std::string>{outside});
}

TEST_F(ChangedFilesCasesTest, AFailedCopyOverALibsFileKeepsItsFingerprint) {
  store_.AddLib(fa_, lib_a_);
  // The lines of dorvane.sum, in any order.
  const auto noted_lines = [&] {
    std::vector<std::string> lines;
    std::string text = test::ReadBytes(Fa(kFingerprintFileName));
    for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1))
      lines.push_back(text.substr(0, end));
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const auto noted = noted_lines();
  fs::remove(lib_a_[1]);  // mod.dll's source is gone: its copy fails
  EXPECT_THROW(store_.AddLib(fa_, lib_a_), ELibOperationError);
  EXPECT_EQ(noted_lines(), noted);
  test::WriteBytes(Fa("mod.dll"), "edited");
  EXPECT_NE(Run(Operation::kUninstall), "");
  EXPECT_EQ(test::ReadBytes(Kept("mod.dll")), "edited");
  EXPECT_EQ(FaEntries(fa_), before_);
}

TEST_F(ChangedFilesCasesTest, DeleteChangedDeletesThemAsBefore) {
  store_.AddLib(fa_, lib_a_);
  test::WriteBytes(Fa("mod.dll"), "edited");
  test::WriteBytes(Fa("game.cfg"), "edited too");
  store_.UninstallLibs(fa_, TChangedFiles::kDelete);
  EXPECT_EQ(FaEntries(fa_), before_);
  EXPECT_FALSE(test::Exists(Fa(kBackupFolderName)));
}

TEST_F(ChangedFilesCasesTest, ALibFileNamedLikeTheChangedFolder) {
  // No original of that name: the lib's file comes and goes, and a changed one is kept.
  const auto lib = MakeLib("lib-c", {{"changed", "a lib file named changed"}});
  store_.AddLib(fa_, lib);
  test::WriteBytes(Fa("changed"), "edited");
  EXPECT_NE(Run(Operation::kUninstall), "");
  EXPECT_EQ(test::ReadBytes(Kept("changed")), "edited");
  EXPECT_EQ(WaitingOriginals(fa_), std::vector<std::string>{});
  store_.AddLib(fa_, lib);
  ExpectCleanUninstallRestoresTheFaDirectory();
  EXPECT_EQ(test::ReadBytes(Kept("changed")), "edited");

  // An original of that name waits where the changed versions would go: while changed versions
  // are kept, it is not replaced; while it waits, a changed file stays where it is, recorded.
  test::WriteBytes(Fa("changed"), "FA's own file named changed");
  const auto before = FaEntries(fa_);
  try {
    store_.AddLib(fa_, lib);
    ADD_FAILURE() << "the original was replaced";
  } catch (const ELibOperationError& failure) {
    EXPECT_EQ(failure.Failures().at(0).path, Fa("changed"));
  }
  EXPECT_EQ(FaEntries(fa_), before);
  fs::remove_all(Fa(kBackupFolderName));
  store_.AddLib(fa_, lib);
  EXPECT_EQ(test::ReadBytes(Fa(kBackupFolderName) + test::Sep() + "changed"), "FA's own file named changed");
  test::WriteBytes(Fa("changed"), "edited again");
  try {
    store_.UninstallLibs(fa_);
    ADD_FAILURE() << "the changed file went without a word";
  } catch (const ELibOperationError& failure) {
    EXPECT_EQ(failure.Failures().at(0).path, Fa("changed"));
  }
  EXPECT_EQ(test::ReadBytes(Fa("changed")), "edited again");
  EXPECT_EQ(store_.InstalledFiles(fa_), std::vector<std::string>{Fa("changed")});
  fs::remove(Fa("changed"));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(test::ReadBytes(Fa("changed")), "FA's own file named changed");
}

TEST_F(ChangedFilesCasesTest, ALibFileNamedLikeTheFingerprintsIsRefused) {
  const auto lib = MakeLib("lib-c", {{kFingerprintFileName, "1 1 " + Fa("game.exe")}});
  EXPECT_THROW(store_.AddLib(fa_, lib), ELibOperationError);
  EXPECT_EQ(store_.InstalledFiles(fa_), std::vector<std::string>{});
  store_.UninstallLibs(fa_);
  EXPECT_EQ(FaEntries(fa_), before_);
}

// A lib's file that is read-only arrives read-only. The protection the install gave so, the
// uninstall lifts, and deletes the file; a protection the user gave is the user's and stays, with
// its file, recorded and reported.
struct Protection {
  const char* name;
  bool lib_files_read_only;
  void (*after_install)(const std::string& fa);  // what the user did, or nothing
  TChangedFiles changed_files;
  bool mod_stays;  // mod.dll cannot be deleted and stays recorded, read-only
};

void PrintTo(const Protection& protection, std::ostream* os) {
  *os << protection.name;
}

std::string InFa(const std::string& fa, const char* name) {
  return fa + test::Sep() + name;
}

const Protection kProtections[] = {
    {"ReadOnlyLibFiles", true, nullptr, TChangedFiles::kKeep, false},
    {"ReadOnlyLibFilesDeletingChanged", true, nullptr, TChangedFiles::kDelete, false},
    {"LiftedByTheUser", true, [](const std::string& fa) { test::SetReadOnly(InFa(fa, "mod.dll"), false); },
     TChangedFiles::kKeep, false},
    {"ProtectedByTheUser", false, [](const std::string& fa) { test::SetReadOnly(InFa(fa, "mod.dll"), true); },
     TChangedFiles::kKeep, true},
    {"ProtectedByTheUserDeletingChanged", false,
     [](const std::string& fa) { test::SetReadOnly(InFa(fa, "mod.dll"), true); }, TChangedFiles::kDelete,
     true},
    {"ChangedAndProtectedAgainDeletingChanged", true,
     [](const std::string& fa) {
       test::SetReadOnly(InFa(fa, "mod.dll"), false);
       test::WriteBytes(InFa(fa, "mod.dll"), "the user's own build of the mod");
       test::SetReadOnly(InFa(fa, "mod.dll"), true);
     },
     TChangedFiles::kDelete, true},
    // A build that knows nothing of the mark wrote the fingerprints (here: of mod.dll): the
    // protection stays, as it did before the mark existed.
    {"MarkLostToAnEarlierBuild", true,
     [](const std::string& fa) {
       std::string kept;
       std::string line;
       for (const char c : test::ReadBytes(InFa(fa, kFingerprintFileName))) {
         line += c;
         if (c != '\n') continue;
         if (line != "readonly " + InFa(fa, "mod.dll") + "\r\n") kept += line;
         line.clear();
       }
       test::WriteBytes(InFa(fa, kFingerprintFileName), kept);
     },
     TChangedFiles::kKeep, true},
};

class ProtectionTest : public ChangedFilesFixture, public ::testing::WithParamInterface<Protection> {
 protected:
  bool ReadOnly(const std::string& path) {
    const auto status = platform::StatusOf(path);
    EXPECT_TRUE(status.ok()) << path;
    return status && status->read_only;
  }
};

TEST_P(ProtectionTest, OnlyTheInstallsOwnProtectionIsLifted) {
  const Protection& protection = GetParam();
  if (protection.lib_files_read_only) {
    for (const auto& source : lib_a_) test::SetReadOnly(source, true);
  }
  store_.AddLib(fa_, lib_a_);
  EXPECT_EQ(ReadOnly(Fa("mod.dll")), protection.lib_files_read_only);
  EXPECT_EQ(ReadOnly(Fa("game.cfg")), protection.lib_files_read_only);
  TFingerprints noted;
  noted.Load(fa_);
  ASSERT_NE(noted.Find(Fa("mod.dll")), nullptr);
  EXPECT_EQ(noted.Find(Fa("mod.dll"))->read_only, protection.lib_files_read_only);
  if (protection.after_install != nullptr) protection.after_install(fa_);
  const std::string left = test::ReadBytes(Fa("mod.dll"));

  if (!protection.mod_stays) {
    store_.UninstallLibs(fa_, protection.changed_files);
    EXPECT_EQ(FaEntries(fa_), before_);
    EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
    EXPECT_EQ(test::ReadBytes(Fa(kFingerprintFileName)), "");
    EXPECT_FALSE(test::Exists(Fa(kBackupFolderName)));
    return;
  }
  try {
    store_.UninstallLibs(fa_, protection.changed_files);
    ADD_FAILURE() << "the protected file went without a word";
  } catch (const ELibOperationError& failure) {
    EXPECT_EQ(failure.Message(), platform::SystemTextOf("1 Datei konnte nicht gelöscht werden: ") +
                                     Fa("mod.dll") + ": Dateizugriff verweigert");
  }
  EXPECT_EQ(test::ReadBytes(Fa("mod.dll")), left);
  EXPECT_TRUE(ReadOnly(Fa("mod.dll")));
  EXPECT_EQ(store_.InstalledFiles(fa_), std::vector<std::string>{Fa("mod.dll")});
  EXPECT_EQ(test::ReadBytes(Fa("game.cfg")), "original settings");
  // Once the user lifts it, the next uninstall ends the lib's stay.
  test::SetReadOnly(Fa("mod.dll"), false);
  store_.UninstallLibs(fa_, protection.changed_files);
  EXPECT_EQ(FaEntries(fa_), before_);
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

INSTANTIATE_TEST_SUITE_P(EveryCase, ProtectionTest, ::testing::ValuesIn(kProtections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangedFilesCasesTest, AChangeReplacesReadOnlyLibFilesAndKeepsTheirProtection) {
  for (const auto& source : lib_a_) test::SetReadOnly(source, true);
  test::SetReadOnly(lib_b_[0], true);  // lib B's mod.dll
  store_.AddLib(fa_, lib_a_);
  store_.ChangeToNewLib(fa_, lib_b_);
  EXPECT_EQ(test::ReadBytes(Fa("mod.dll")), "code of lib B");
  EXPECT_TRUE(platform::StatusOf(Fa("mod.dll"))->read_only);
  EXPECT_EQ(test::ReadBytes(Fa("game.cfg")), "original settings");
  ExpectCleanUninstallRestoresTheFaDirectory();
}

// Lifted, the protected copy still could not be deleted: it gets its protection back, and a later
// uninstall lifts it again.
TEST_F(ChangedFilesCasesTest, AProtectedCopyThatCannotBeDeletedKeepsItsProtection) {
  test::SetReadOnly(lib_a_[1], true);  // mod.dll
  store_.AddLib(fa_, lib_a_);
  {
    const test::HeldFile held(test::HeldFile::Mode::kRead, Fa("mod.dll"));
    ASSERT_TRUE(held.Holding());
    try {
      store_.UninstallLibs(fa_);
      ADD_FAILURE() << "a held file was deleted";
    } catch (const ELibOperationError& failure) {
      ASSERT_EQ(failure.Failures().size(), 1u);
      EXPECT_EQ(failure.Failures()[0].path, Fa("mod.dll"));
      EXPECT_EQ(failure.Failures()[0].reason, TReason::System(platform::kSharingViolation))
          << failure.Message();
    }
    EXPECT_TRUE(platform::StatusOf(Fa("mod.dll"))->read_only);
    EXPECT_EQ(store_.InstalledFiles(fa_), std::vector<std::string>{Fa("mod.dll")});
  }
  ExpectCleanUninstallRestoresTheFaDirectory();
}

TEST(FingerprintLineTest, ReadsBackWhatItWrites) {
  const TFingerprint noted{123, -45};
  const auto parsed = ParseFingerprintLine(FingerprintLine("/fa/with space  and\ttab", noted));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->path, "/fa/with space  and\ttab");
  EXPECT_EQ(parsed->fingerprint, noted);
  for (const char* broken : {"", "1", "1 2", "1 2 ", "a 2 /p", "1 b /p", "-1 2 /p", "1  2 /p", "1 2x /p"})
    EXPECT_FALSE(ParseFingerprintLine(broken)) << broken;
}

// The mark of a read-only copy is a line of its own that a reader of fingerprint lines alone
// passes over.
TEST(FingerprintLineTest, TheReadOnlyMarkIsALineThatNoFingerprintReaderTakes) {
  const std::string mark = ReadOnlyLine("/fa/with space");
  EXPECT_EQ(ParseReadOnlyLine(mark), "/fa/with space");
  EXPECT_FALSE(ParseFingerprintLine(mark));
  EXPECT_FALSE(ParseReadOnlyLine(FingerprintLine("/fa/readonly x", {1, 2, true})));
  for (const char* broken : {"", "readonly", "readonly ", "Readonly /p", " readonly /p"})
    EXPECT_FALSE(ParseReadOnlyLine(broken)) << broken;
}

TEST_F(ChangedFilesCasesTest, FingerprintsKeepTheReadOnlyMarkOfTheirFilesOnly) {
  const std::string fingerprints = Fa(kFingerprintFileName);
  test::WriteBytes(fingerprints, "readonly " + Fa("a") + "\r\n1 2 " + Fa("a") + "\r\n3 4 " + Fa("b") +
                                     "\r\nreadonly " + Fa("b") + "\r\nreadonly " + Fa("c") + "\r\n");
  TFingerprints noted;
  noted.Load(fa_);
  ASSERT_EQ(noted.Entries().size(), 2u);
  EXPECT_EQ(*noted.Find(Fa("a")), (TFingerprint{1, 2, false}));
  EXPECT_EQ(*noted.Find(Fa("b")), (TFingerprint{3, 4, true}));
  noted.Save(fa_);
  EXPECT_EQ(test::ReadBytes(fingerprints),
            "1 2 " + Fa("a") + "\r\n3 4 " + Fa("b") + "\r\nreadonly " + Fa("b") + "\r\n");
}

// The fingerprints file's lines, in any order.
std::vector<std::string> SortedLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = test::ReadBytes(path);
  for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1))
    lines.push_back(text.substr(0, end));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A changed file that cannot be kept aside stays where it is, recorded with the fingerprint it
// had, so that no later operation takes it for the lib's own and deletes or replaces it.
TEST_F(ChangedFilesCasesTest, AChangedFileThatCannotBeKeptAsideKeepsItsOldFingerprint) {
  store_.AddLib(fa_, lib_a_);
  test::WriteBytes(Fa("mod.dll"), "edited");
  const auto noted = SortedLines(Fa(kFingerprintFileName));
  // A file stands where the changed versions go (game.cfg's original waits beside it).
  test::WriteBytes(Fa(kBackupFolderName) + test::Sep() + "changed", "an original named changed");
  try {
    store_.AddLib(fa_, lib_a_);
    ADD_FAILURE() << "the changed file was passed over without a word";
  } catch (const ELibOperationError& failure) {
    ASSERT_EQ(failure.Failures().size(), 1u) << failure.Message();
    EXPECT_EQ(failure.Failures()[0].path, Fa("mod.dll"));
  }
  EXPECT_EQ(test::ReadBytes(Fa("mod.dll")), "edited");
  EXPECT_EQ(SortedLines(Fa(kFingerprintFileName)), noted);
  fs::remove(Fa(kBackupFolderName) + test::Sep() + "changed");
  EXPECT_NE(Run(Operation::kUninstall), "");
  EXPECT_EQ(test::ReadBytes(Kept("mod.dll")), "edited");
  EXPECT_EQ(FaEntries(fa_), before_);
}

// An install cut off after it marked a read-only copy, before it wrote the copy's fingerprint:
// the mark alone lets the uninstall lift the protection the install gave. A recorded read-only
// file without a mark is the user's protection and stays.
TEST_F(ChangedFilesCasesTest, AReadOnlyCopyWithoutAFingerprintGoesOnlyWithItsMark) {
  struct Case {
    const char* name;
    bool marked;
  };
  for (const Case c : {Case{"Marked", true}, Case{"Unmarked", false}}) {
    test::WriteBytes(Fa("locked.cfg"), "a read-only copy");
    test::SetReadOnly(Fa("locked.cfg"), true);
    test::WriteBytes(Fa("dorvane.dat"), Fa("locked.cfg") + "\r\n");
    test::WriteBytes(Fa(kFingerprintFileName), c.marked ? ReadOnlyCopyLine(Fa("locked.cfg")) + "\r\n" : "");
    if (c.marked) {
      store_.UninstallLibs(fa_);
      EXPECT_FALSE(test::Exists(Fa("locked.cfg"))) << c.name;
      EXPECT_EQ(test::ReadBytes(Fa(kFingerprintFileName)), "") << c.name;
      continue;
    }
    EXPECT_THROW(store_.UninstallLibs(fa_), ELibOperationError) << c.name;
    EXPECT_EQ(test::ReadBytes(Fa("locked.cfg")), "a read-only copy") << c.name;
    test::SetReadOnly(Fa("locked.cfg"), false);
    fs::remove(Fa("locked.cfg"));
  }
}

// The mark written before a read-only copy is gone once the copy's own fingerprint carries it, and
// never read as a fingerprint or as the mark behind one.
TEST_F(ChangedFilesCasesTest, TheMarkBeforeAReadOnlyCopyGivesWayToItsFingerprint) {
  EXPECT_EQ(ParseReadOnlyCopyLine(ReadOnlyCopyLine("/fa/x y")), "/fa/x y");
  EXPECT_FALSE(ParseReadOnlyLine(ReadOnlyCopyLine("/fa/x")));
  EXPECT_FALSE(ParseFingerprintLine(ReadOnlyCopyLine("/fa/x")));
  test::SetReadOnly(lib_a_[1], true);  // mod.dll
  store_.AddLib(fa_, lib_a_);
  const std::string noted = test::ReadBytes(Fa(kFingerprintFileName));
  EXPECT_EQ(noted.find("readonly-copy"), std::string::npos) << noted;
  EXPECT_NE(noted.find("readonly " + Fa("mod.dll")), std::string::npos) << noted;
  ExpectCleanUninstallRestoresTheFaDirectory();
}

}  // namespace
