// dorvane-cli run as a process, the way scripts run it, on real temporary FA and lib directories.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "source/source_listing.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test::Arguments;
using test::Outcome;
using test::RunCli;
using Paths = std::vector<std::string>;

std::string OneALine(const Paths& paths) {
  std::string text;
  for (const auto& path : paths) text += path + "\n";
  return text;
}

// A path as a field of a dry run's line: its backslashes doubled (a Windows path's too).
std::string Field(const std::string& path) {
  std::string field;
  for (const char c : path) field += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return field;
}

std::string Manifest(const Paths& paths) {
  std::string bytes;
  for (const auto& path : paths) bytes += path + "\r\n";
  return bytes;
}

class CliTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
    other_lib_ = MakeDir("other-lib");
    test::WriteBytes(Lib("a.dll"), "AAA");
    test::WriteBytes(Lib("b.txt"), "BB");
    test::MakeDirectory(Lib("sub"));
    test::WriteBytes(Lib("sub") + test::Sep() + "deep.dll", "not copied");
    test::WriteBytes(other_lib_ + test::Sep() + "c.dll", "C");
  }
  // The note that the lib's one subfolder was left out, which an add or change of it without
  // --tree gives, is taken out of the error stream: the tests here are of the files.
  Outcome Run(const Arguments& arguments) {
    Outcome outcome = RunCli(arguments, PathOf("stderr.txt"));
    const std::string note = "dorvane-cli: 1 Unterordner von " + lib_ + " ausgelassen; --tree installiert sie mit\n";
    if (const std::size_t at = outcome.err.find(note); at != std::string::npos) outcome.err.erase(at, note.size());
    return outcome;
  }
  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Lib(const std::string& name) const { return lib_ + test::Sep() + name; }
  std::string ManifestBytes() const { return test::ReadBytes(Fa("dorvane.dat")); }

  // The targets of a lib's files in the listing's order, as add records them.
  Paths TargetsOf(const std::string& lib) const {
    TStringVector listed;
    ListSourceFiles(lib, listed);
    Paths targets;
    for (const auto& source : listed.Lines()) targets.push_back(Fa(fs::path(source).filename().string()));
    return targets;
  }

  void ExpectQuietSuccess(const Outcome& outcome) const {
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
  }

  std::string fa_;
  std::string lib_;
  std::string other_lib_;
};

TEST_F(CliTest, AddInstalledAndUninstallOnARealFaDirectory) {
  test::WriteBytes(Fa("game.exe"), "the game");
  const Paths targets = TargetsOf(lib_);
  ASSERT_EQ(targets.size(), 2u);

  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "AAA");
  EXPECT_EQ(test::ReadBytes(Fa("b.txt")), "BB");
  EXPECT_FALSE(test::Exists(Fa("deep.dll")));
  EXPECT_EQ(ManifestBytes(), Manifest(targets));

  const Outcome installed = Run({"installed", fa_});
  EXPECT_EQ(installed.exit_code, 0);
  EXPECT_EQ(installed.out, OneALine(targets));
  EXPECT_EQ(installed.err, "");

  ExpectQuietSuccess(Run({"uninstall", fa_}));
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_EQ(test::ReadBytes(Fa("game.exe")), "the game");
  EXPECT_EQ(ManifestBytes(), "");
  EXPECT_EQ(Run({"installed", fa_}).out, "");
}

TEST_F(CliTest, BackupsListsTheOriginalsWaitingUntilTheUninstall) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  ExpectQuietSuccess(Run({"backups", fa_}));
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const Outcome waiting = Run({"backups", fa_});
  EXPECT_EQ(waiting.exit_code, 0);
  EXPECT_EQ(waiting.out, OneALine({Fa("a.dll")}));
  ExpectQuietSuccess(Run({"uninstall", fa_}));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "FA's own");
  ExpectQuietSuccess(Run({"backups", fa_}));
}

// Every entry below a directory with a file's bytes, to show that a command changed nothing.
std::map<std::string, std::string> Contents(const std::string& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    contents[entry.path().string()] = entry.is_directory() ? "<dir>" : test::ReadBytes(entry.path().string());
  return contents;
}

TEST_F(CliTest, VerifyNamesEveryFindingAndExitsWithOneWhenAnythingDiffers) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const std::string backup = Fa("dorvane.bak") + test::Sep();
  const std::string waiting =
      Fa("a.dll") + ": das Original liegt in " + backup + "a.dll und kommt bei der Deinstallation zurück\n";
  const Outcome clean = Run({"verify", fa_});
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.out, waiting);
  EXPECT_EQ(clean.err, "");

  // The user deletes one file and edits the other; a write cut off left its temporary file.
  fs::remove(Fa("a.dll"));
  test::WriteBytes(Fa("b.txt"), "edited by the user");
  test::WriteBytes(Fa(".b.txt.dorvane-tmp"), "cut off");
  std::string findings;
  for (const auto& target : TargetsOf(lib_)) {
    findings += target == Fa("a.dll") ? target + ": fehlt\n"
                                      : target +
                                            ": nach der Installation verändert (Größe 18 statt 2 Bytes, "
                                            "andere Änderungszeit)\n";
  }
  findings += waiting + Fa(".b.txt.dorvane-tmp") + ": übrig gebliebene temporäre Datei\n";
  const auto before = Contents(Dir());
  const Outcome found = Run({"verify", fa_});
  EXPECT_EQ(found.exit_code, 1);
  EXPECT_EQ(found.out, findings);
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(Contents(Dir()), before) << "verify changed something";

  // The uninstall keeps the edited file, says where, and is done; backups and verify show it apart.
  fs::remove(Fa(".b.txt.dorvane-tmp"));
  const std::string kept = backup + "changed" + test::Sep() + "b.txt";
  const Outcome uninstalled = Run({"uninstall", fa_});
  EXPECT_EQ(uninstalled.exit_code, 0);
  EXPECT_EQ(uninstalled.out, "");
  EXPECT_EQ(uninstalled.err, "dorvane-cli: " + Fa("b.txt") +
                                " wurde nach der Installation verändert; diese Fassung liegt in " + kept + "\n");
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "FA's own");
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_EQ(test::ReadBytes(kept), "edited by the user");
  EXPECT_EQ(Run({"backups", fa_}).out, "\n" + kept + "\n");
  const Outcome after = Run({"verify", fa_});
  EXPECT_EQ(after.exit_code, 0);
  EXPECT_EQ(after.out, kept + ": nach der Installation veränderte Fassung, aufbewahrt\n");
}

TEST_F(CliTest, UninstallWithDeleteChangedDeletesChangedFilesToo) {
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  test::WriteBytes(Fa("b.txt"), "edited by the user");
  EXPECT_EQ(Run({"uninstall", "--delete-changed"}).exit_code, 2);
  ExpectQuietSuccess(Run({"uninstall", "--delete-changed", fa_}));
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(Run({"change", "--delete-changed", fa_, lib_}).exit_code, 2) << "only uninstall takes it";
}

TEST_F(CliTest, ChangeReplacesTheInstalledLib) {
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  ExpectQuietSuccess(Run({"change", fa_, other_lib_}));
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_EQ(test::ReadBytes(Fa("c.dll")), "C");
  EXPECT_EQ(ManifestBytes(), Manifest({Fa("c.dll")}));
}

TEST_F(CliTest, ListPrintsTheSourceListInItsOrder) {
  TStringVector listed;
  ListSourceFiles(lib_, listed);
  const Outcome outcome = Run({"list", lib_});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, OneALine(listed.Lines()));
  EXPECT_FALSE(test::Exists(Lib("dorvane.dat")));
}

// The listing stays one path a line; a file whose name differs from an earlier one's only in
// letter case is named on the error stream with the earlier one, whatever the volume.
TEST_F(CliTest, ListMarksFilesWhoseNamesDifferOnlyInCase) {
  test::WriteBytes(Lib("A.DLL"), "other");
  if (test::ReadBytes(Lib("a.dll")) != "AAA") GTEST_SKIP() << "the volume ignores letter case";
  TStringVector listed;
  ListSourceFiles(lib_, listed);
  const Outcome outcome = Run({"list", lib_});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, OneALine(listed.Lines()));
  const Paths lines = listed.Lines();
  const bool small_first = std::find(lines.begin(), lines.end(), Lib("a.dll")) <
                           std::find(lines.begin(), lines.end(), Lib("A.DLL"));
  const std::string later = small_first ? "A.DLL" : "a.dll";
  const std::string earlier = small_first ? "a.dll" : "A.DLL";
  EXPECT_EQ(outcome.err, "dorvane-cli: " + Lib(later) + ": unterscheidet sich von " + earlier +
                             " derselben Lib nur in Groß- und Kleinschreibung\n");
}

// Every entry below a directory by its path from there, with a file's bytes and its time.
std::map<std::string, std::string> Tree(const std::string& directory) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(entry.path(), directory).string();
    tree[name] = entry.is_directory()
                     ? "<dir>"
                     : test::ReadBytes(entry.path().string()) + " @" +
                           std::to_string(entry.last_write_time().time_since_epoch().count());
  }
  return tree;
}

// The FA directory moves (a game library taken to another disk): the uninstall refuses the paths
// of the old place and names relocate; relocate --dry-run shows the rewrites and changes nothing;
// relocate rewrites them, and the uninstall then leaves the directory exactly as it was before
// the install, its originals back from the backup that moved with it.
TEST_F(CliTest, RelocateAfterTheFaDirectoryMovedLetsTheUninstallRestoreItExactly) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  test::WriteBytes(Fa("game.exe"), "the game");
  const auto before_install = Tree(fa_);
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const Paths old_targets = TargetsOf(lib_);
  const std::string moved = PathOf("moved-fa");
  fs::rename(fa_, moved);
  const std::string s = test::Sep();

  const Outcome refused = Run({"uninstall", moved});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("(wurde es verschoben: dorvane-cli relocate)"), std::string::npos)
      << refused.err;

  const auto before_dry_run = Tree(moved);
  const Outcome dry = Run({"relocate", "--dry-run", moved});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  std::string pairs;
  for (const auto& target : old_targets)
    pairs += Field(target) + "\t" + Field(moved + s + fs::path(target).filename().string()) + "\n";
  EXPECT_EQ(dry.out, pairs);
  EXPECT_EQ(Tree(moved), before_dry_run) << "the dry run changed something";

  ExpectQuietSuccess(Run({"relocate", moved}));
  Paths new_targets;
  for (const auto& target : old_targets)
    new_targets.push_back(moved + s + fs::path(target).filename().string());
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.dat"), Manifest(new_targets));
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.sum").find(fa_ + s), std::string::npos)
      << "a fingerprint still names the old place";
  ExpectQuietSuccess(Run({"relocate", moved}));
  EXPECT_EQ(Run({"relocate", "--dry-run", moved}).out, "") << "nothing is left to rewrite";
  // Every moved file keeps its fingerprint, so that a change to it is still seen.
  const Outcome verified = Run({"verify", moved});
  EXPECT_EQ(verified.exit_code, 0) << verified.out;

  ExpectQuietSuccess(Run({"uninstall", moved}));
  auto after = Tree(moved);
  // The record and the fingerprints stay, empty, as after any uninstall.
  for (const char* record : {"dorvane.dat", "dorvane.sum"}) {
    EXPECT_EQ(test::ReadBytes(moved + s + record), "") << record;
    after.erase(record);
  }
  EXPECT_EQ(after, before_install);
}

// A relocation cut off after dorvane.dat was replaced leaves dorvane.sum with the fingerprints of
// both places, the last step not taken. Run again, relocate finishes it, although the record
// names nothing outside any more.
TEST_F(CliTest, RelocateRunAgainFinishesOneCutOffAfterTheRecordWasRewritten) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  const auto before_install = Tree(fa_);
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const std::string s = test::Sep();
  const std::string moved = PathOf("moved-fa");
  fs::rename(fa_, moved);
  const std::string old_fingerprints = test::ReadBytes(moved + s + "dorvane.sum");
  ExpectQuietSuccess(Run({"relocate", moved}));
  // The state the cut leaves: the record at the new place, the fingerprints at both.
  test::WriteBytes(moved + s + "dorvane.sum", old_fingerprints + test::ReadBytes(moved + s + "dorvane.sum"));

  ExpectQuietSuccess(Run({"relocate", moved}));
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.sum").find(fa_ + s), std::string::npos)
      << "a fingerprint still names the old place";
  EXPECT_EQ(Run({"verify", moved}).exit_code, 0);
  ExpectQuietSuccess(Run({"uninstall", moved}));
  auto after = Tree(moved);
  for (const char* record : {"dorvane.dat", "dorvane.sum"}) after.erase(record);
  EXPECT_EQ(after, before_install);
}

TEST_F(CliTest, RelocateRefusesWhatWouldLoseAFileAndChangesNothing) {
  const std::string s = test::Sep();
  const std::string old_place = MakeDir("old-fa");
  const std::string other = MakeDir("other");
  test::WriteBytes(old_place + s + "still-here.dll", "installed");
  struct Case {
    const char* title;
    Paths recorded;
    std::string err;
  };
  const Case cases[] = {
      {"two other directories",
       {old_place + s + "a.dll", Fa("b.txt"), other + s + "c.dll"},
       "dorvane-cli: dorvane.dat verzeichnet Dateien außerhalb des FA-Verzeichnisses in mehr als einem "
       "Verzeichnis (" +
           old_place + ", " + other + "); nichts wurde umgeschrieben.\n"},
      {"the old place still holds a recorded file",
       {old_place + s + "a.dll", old_place + s + "still-here.dll"},
       "dorvane-cli: Das bisherige FA-Verzeichnis " + old_place + " enthält noch " + old_place + s +
           "still-here.dll; nichts wurde umgeschrieben.\n"},
      {"a path in a folder of the FA directory that names no place below it",
       {Fa("maps") + s + "." + s + "a.dll"},
       "dorvane-cli: dorvane.dat verzeichnet " + Fa("maps") + s + "." + s +
           "a.dll in einem Ordner des FA-Verzeichnisses; nichts wurde umgeschrieben.\n"},
      {"a path naming no file in a directory",
       {old_place + s + "a.dll", old_place + s + ".."},
       "dorvane-cli: dorvane.dat verzeichnet " + old_place + s +
           ".., das keine Datei in einem Verzeichnis "
           "nennt; nichts wurde umgeschrieben.\n"},
  };
  for (const auto& c : cases) {
    test::WriteBytes(Fa("dorvane.dat"), Manifest(c.recorded));
    const auto before = Contents(fa_);
    for (const Arguments& arguments : {Arguments{"relocate", fa_}, Arguments{"relocate", "--dry-run", fa_}}) {
      const Outcome outcome = Run(arguments);
      EXPECT_EQ(outcome.exit_code, 1) << c.title;
      EXPECT_EQ(outcome.out, "") << c.title;
      EXPECT_EQ(outcome.err, c.err) << c.title;
    }
    EXPECT_EQ(Contents(fa_), before) << c.title;
    EXPECT_EQ(test::ReadBytes(old_place + s + "still-here.dll"), "installed");
  }
  EXPECT_EQ(Run({"relocate", "--dry-run", Fa("missing")}).exit_code, 1);

  // Like add, it waits for no other operation in the directory.
  test::WriteBytes(Fa("dorvane.dat"), Manifest({old_place + s + "a.dll"}));
  const auto held = platform::DirectoryLock::Take(fa_);
  ASSERT_TRUE(held.ok());
  const Outcome busy = Run({"relocate", fa_});
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_EQ(busy.err.rfind("dorvane-cli: Ein anderer Vorgang arbeitet gerade im FA-Verzeichnis", 0), 0u)
      << busy.err;
  EXPECT_EQ(ManifestBytes(), Manifest({old_place + s + "a.dll"}));
}

TEST_F(CliTest, RelativeDirectoriesAreRecordedAsTheFullPathTheSystemReports) {
  fs::current_path(Dir());
  const std::string s = test::Sep();
  ExpectQuietSuccess(Run({"add", "." + s + "fa" + s, "lib" + s + "sub" + s + ".."}));
  EXPECT_EQ(ManifestBytes(), Manifest(TargetsOf(lib_)));
  ExpectQuietSuccess(Run({"uninstall", "fa"}));
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
}

TEST_F(CliTest, InstalledCreatesAndChangesNothing) {
  const Outcome none = Run({"installed", fa_});
  ExpectQuietSuccess(none);
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat")));

  const std::string bytes = Manifest({Fa("a.dll"), "", Fa("b.txt")}) +
                            "\x1a"
                            "behind the end\r\n";
  test::WriteBytes(Fa("dorvane.dat"), bytes);
  const Outcome some = Run({"installed", fa_});
  EXPECT_EQ(some.exit_code, 0);
  EXPECT_EQ(some.out, OneALine({Fa("a.dll"), Fa("b.txt")}));
  EXPECT_EQ(ManifestBytes(), bytes);
}

// A directory argument that cannot serve is named as it was given, with its role, on both systems.
TEST_F(CliTest, AFailurePrintsTheErrorBoxTextAndExitsWithOne) {
  const std::string s = test::Sep();
  const std::string game = Fa("game.exe");
  test::WriteBytes(game, "the game");
  struct Case {
    const char* title;
    Arguments arguments;
    std::string err;
  };
  const Case cases[] = {
      {"missing FA directory",
       {"add", Fa("missing"), lib_},
       "dorvane-cli: Das FA-Verzeichnis " + Fa("missing") + " gibt es nicht.\n"},
      {"missing lib directory's parent",
       {"add", fa_, PathOf("gone") + s + "lib"},
       "dorvane-cli: Den Lib-Ordner " + PathOf("gone") + s + "lib gibt es nicht.\n"},
      {"missing directory to uninstall",
       {"uninstall", Fa("missing")},
       "dorvane-cli: Das FA-Verzeichnis " + Fa("missing") + " gibt es nicht.\n"},
      {"missing directory to look into",
       {"installed", Fa("missing")},
       "dorvane-cli: Das FA-Verzeichnis " + Fa("missing") + " gibt es nicht.\n"},
      {"missing lib to list", {"list", Fa("missing")}, "dorvane-cli: Den Lib-Ordner " + Fa("missing") + " gibt es nicht.\n"},
      {"a file for the FA directory",
       {"add", game, lib_},
       "dorvane-cli: Das FA-Verzeichnis " + game + " ist kein Ordner.\n"},
      {"a file for the lib folder",
       {"change", fa_, Lib("a.dll")},
       "dorvane-cli: Der Lib-Ordner " + Lib("a.dll") + " ist kein Ordner.\n"},
      {"a missing directory named with an escape code",
       {"verify", Fa("\x1b[31mred")},
       "dorvane-cli: Das FA-Verzeichnis \"" + Field(Fa("")) + "\\x1B[31mred\" gibt es nicht.\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exit_code, 1) << c.title;
    EXPECT_EQ(outcome.out, "") << c.title;
    EXPECT_EQ(outcome.err, c.err) << c.title;
  }
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat"))) << "a failure before the work touches nothing";
  EXPECT_EQ(test::ReadBytes(game), "the game");
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
}

TEST_F(CliTest, FilesTheStoreCouldNotHandleAreReportedWithExitOne) {
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  test::SetReadOnly(Fa("a.dll"), true);
  const Outcome outcome = Run({"uninstall", fa_});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "dorvane-cli: 1 Datei konnte nicht gelöscht werden: " + Fa("a.dll") +
                             ": Dateizugriff verweigert.\n");
  EXPECT_EQ(ManifestBytes(), Manifest({Fa("a.dll")}));
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
}

// The report names the first of several failed files; every other one follows it, one a line,
// whole, and the first is not named twice.
TEST_F(CliTest, EveryFileTheStoreCouldNotHandleFollowsTheReport) {
  const std::string outside = MakeDir("outside");
  const std::string s = test::Sep();
  const Paths recorded = {outside + s + "one.dll", outside + s + "two.dll",
                          outside + s + std::string(300, 'x')};
  test::WriteBytes(Fa("dorvane.dat"), Manifest(recorded));
  const Outcome outcome = Run({"uninstall", fa_});
  EXPECT_EQ(outcome.exit_code, 1);
  std::string expected =
      "dorvane-cli: 3 Dateien konnten nicht gelöscht werden, zuerst " + recorded[0] +
      ": liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)\n";
  for (std::size_t i = 1; i < recorded.size(); ++i)
    expected +=
        recorded[i] + ": liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)\n";
  EXPECT_EQ(outcome.err, expected);
  EXPECT_EQ(ManifestBytes(), Manifest(recorded));
}

TEST_F(CliTest, AReadOnlyManifestFailsWithTheIoErrorText) {
  ExpectQuietSuccess(Run({"add", fa_, other_lib_}));
  test::SetReadOnly(Fa("dorvane.dat"), true);
  const Outcome outcome = Run({"add", fa_, lib_});
  EXPECT_EQ(outcome.exit_code, 1);
  // The table's text as it stands, behind the file it is about.
  EXPECT_EQ(outcome.err, "dorvane-cli: " + Fa("dorvane.dat") + ": Dateizugriff verweigert.\n");
  EXPECT_EQ(ManifestBytes(), Manifest({Fa("c.dll")}));
  const Outcome uninstall = Run({"uninstall", fa_});
  EXPECT_EQ(uninstall.exit_code, 1);
  EXPECT_EQ(uninstall.err, "dorvane-cli: " + Fa("dorvane.dat") + ": Dateizugriff verweigert.\n");
  EXPECT_TRUE(test::Exists(Fa("c.dll")));
}

// A lib folder that is the FA directory, or its backup folder or a folder in it, would copy files
// onto themselves or bring the originals back as a lib's files: wrong usage, and nothing changes.
TEST_F(CliTest, ALibFolderThatIsTheFaDirectoryOrItsBackupIsWrongUsage) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const std::string s = test::Sep();
  const std::string backup = Fa("dorvane.bak");
  test::MakeDirectory(backup + s + "changed");
  test::WriteBytes(backup + s + "changed" + s + "b.txt", "kept");
  struct Case {
    Arguments arguments;
    const char* reason;
  };
  const Case cases[] = {
      {{"add", fa_, fa_}, "LIB_DIR is the FA directory itself: "},
      {{"change", fa_, fa_ + s + "."}, "LIB_DIR is the FA directory itself: "},
      {{"add", fa_, backup + s + ".." + s}, "LIB_DIR is the FA directory itself: "},
      {{"add", fa_, backup}, "LIB_DIR is the FA directory's backup folder dorvane.bak or lies in it: "},
      {{"change", fa_, backup}, "LIB_DIR is the FA directory's backup folder dorvane.bak or lies in it: "},
      {{"add", fa_, backup + s + "changed"},
       "LIB_DIR is the FA directory's backup folder dorvane.bak or lies in it: "},
      // A dry run refuses what the real run refuses.
      {{"add", "--dry-run", fa_, fa_}, "LIB_DIR is the FA directory itself: "},
      {{"change", "--dry-run", fa_, backup},
       "LIB_DIR is the FA directory's backup folder dorvane.bak or lies in it: "},
  };
  const auto before = Contents(fa_);
  for (const auto& c : cases) {
    const std::string shown = c.arguments[0] + " " + c.arguments[c.arguments.size() - 1];
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_EQ(outcome.err.rfind(std::string("dorvane-cli: ") + c.reason, 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.substr(outcome.err.find('\n')), "\nsee dorvane-cli " + c.arguments[0] + " --help\n")
        << outcome.err;
  }
  EXPECT_EQ(Contents(fa_), before) << "a refused command changed something";
  // A folder merely named like the backup, elsewhere, is a lib like any other.
  const std::string elsewhere = MakeDir("dorvane.bak");
  test::WriteBytes(elsewhere + s + "c.dll", "C");
  ExpectQuietSuccess(Run({"change", fa_, elsewhere}));
  EXPECT_EQ(test::ReadBytes(Fa("c.dll")), "C");
}

// The window lists such a folder as empty; add and change fail on it with a message and touch
// nothing, an installed lib included.
TEST_F(CliTest, ALibFolderWithNoFileToInstallFailsAddAndChange) {
  ExpectQuietSuccess(Run({"add", fa_, other_lib_}));
  const std::string empty = MakeDir("empty");
  test::MakeDirectory(empty + test::Sep() + "only-a-folder");
  const std::string unreadable = MakeDir("unreadable");
  test::WriteBytes(unreadable + test::Sep() + "x.dll", "X");
  fs::permissions(unreadable, fs::perms::owner_write | fs::perms::owner_exec);
  const bool can_deny = TargetsOf(unreadable).empty();
  struct Case {
    const char* command;
    std::string lib;
    std::string err;
    bool skipped;
  };
  // Its subfolder holds no file to install flat; the line before the failure says why.
  const std::string empty_err =
      "dorvane-cli: 1 Unterordner von " + empty + " ausgelassen; --tree installiert sie mit\n"
      "dorvane-cli: Der Lib-Ordner " + empty + " enthält keine Datei, die installiert werden kann.\n";
  const std::string unreadable_err =
      "dorvane-cli: Der Lib-Ordner " + unreadable + " kann nicht gelesen werden: Dateizugriff verweigert.\n";
  const Case cases[] = {
      {"add", empty, empty_err, false},
      {"change", empty, empty_err, false},
      {"add", unreadable, unreadable_err, !can_deny},
      {"change", unreadable, unreadable_err, !can_deny},
  };
  const auto before = Contents(fa_);
  for (const auto& c : cases) {
    if (c.skipped) continue;  // the system lets this user read every folder
    // A dry run fails as the real run would, before it prints a plan.
    for (const bool dry_run : {false, true}) {
      const Outcome outcome =
          dry_run ? Run({c.command, "--dry-run", fa_, c.lib}) : Run({c.command, fa_, c.lib});
      EXPECT_EQ(outcome.exit_code, 1) << c.command << " " << c.lib << (dry_run ? " --dry-run" : "");
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, c.err);
    }
  }
  fs::permissions(unreadable, fs::perms::owner_all);
  EXPECT_EQ(Contents(fa_), before) << "a refused command changed something";
  EXPECT_EQ(Run({"list", empty}).exit_code, 0) << "listing nothing is no failure";
}

// Into a pipe the listings write names as they are, one a line; --null (or -0) ends each with a
// NUL byte instead, so that a name holding a line feed reads back whole.
TEST_F(CliTest, NullEndsEachNameOfTheListingsWithANulByte) {
  const Paths recorded = {Fa("a\nb.dll"), Fa("\x1b[31mred.dll"), Fa("plain.dll")};
  test::WriteBytes(Fa("dorvane.dat"), Manifest(recorded));
  const Outcome lines = Run({"installed", fa_});
  EXPECT_EQ(lines.exit_code, 0);
  EXPECT_EQ(lines.out, OneALine(recorded));
  std::string nul_ended;
  for (const auto& path : recorded) nul_ended += path + std::string(1, '\0');
  for (const char* option : {"--null", "-0"}) {
    const Outcome ended = Run({"installed", option, fa_});
    EXPECT_EQ(ended.exit_code, 0) << option;
    EXPECT_EQ(ended.out, nul_ended) << option;
  }

  // The backups: the originals, one NUL for the empty line, the changed versions.
  const std::string s = test::Sep();
  test::MakeDirectory(Fa("dorvane.bak"));
  test::WriteBytes(Fa("dorvane.bak") + s + "plain.dll", "FA's own");
  test::MakeDirectory(Fa("dorvane.bak") + s + "changed");
  test::WriteBytes(Fa("dorvane.bak") + s + "changed" + s + "c.dll", "edited");
  const Outcome backups = Run({"backups", fa_, "-0"});
  EXPECT_EQ(backups.exit_code, 0);
  EXPECT_EQ(backups.out, Fa("plain.dll") + std::string(2, '\0') + Fa("dorvane.bak") + s + "changed" + s +
                             "c.dll" + std::string(1, '\0'));

  TStringVector listed;
  ListSourceFiles(lib_, listed);
  std::string listed_ended;
  for (const auto& path : listed.Lines()) listed_ended += path + std::string(1, '\0');
  EXPECT_EQ(Run({"--null", "list", lib_}).out, listed_ended);

  for (const Arguments& arguments : {Arguments{"add", "--null", fa_, lib_}, Arguments{"verify", "-0", fa_}}) {
    const Outcome wrong = Run(arguments);
    EXPECT_EQ(wrong.exit_code, 2) << arguments[0];
    EXPECT_EQ(wrong.err, "dorvane-cli: " + arguments[0] + " does not take --null\nsee dorvane-cli " + arguments[0] +
                             " --help\n");
  }
}

TEST_F(CliTest, WrongUsageShowsTheUsageAndExitsWithTwo) {
  const Arguments cases[] = {
      {},
      {"bogus", fa_},
      {"add", fa_},
      {"add", fa_, lib_, "extra"},
      {"uninstall", ""},
      {"list"},
      {"--help", "extra"},
      {"--version", fa_},
      {"ADD", fa_, lib_},
      {"-h", fa_},
      {"help", "add"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const auto& argument : arguments) shown += "[" + argument + "]";
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exit_code, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_NE(outcome.err.find("\nsee dorvane-cli "), std::string::npos) << shown;
    EXPECT_EQ(outcome.err.find("Usage:"), std::string::npos) << "the usage scrolls the reason away: " << shown;
  }
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat")));
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* command :
       {"add [--dry-run] [--tree | -r] FA_DIR LIB_DIR", "uninstall [--dry-run] [--delete-changed] FA_DIR",
        "change [--dry-run] [--tree | -r] FA_DIR LIB_DIR", "list [--tree | -r] [--null | -0] LIB_DIR", "installed [--null | -0] FA_DIR",
        "backups [--dry-run] [--drop-changed] [--null | -0] FA_DIR", "relocate [--dry-run] FA_DIR",
        "verify FA_DIR", "--help", "--version"}) {
    EXPECT_NE(help.out.find(std::string("dorvane-cli ") + command), std::string::npos) << command;
  }
  // Every way a console user asks for it gives the same text; "/?" is a Windows habit, and on Linux
  // an unknown command.
  const bool windows = test::Sep() == "\\";
  for (const char* asking : {"-h", "help", "/?"}) {
    const Outcome same = Run({asking});
    const bool understood = std::string(asking) != "/?" || windows;
    EXPECT_EQ(same.exit_code, understood ? 0 : 2) << asking;
    EXPECT_EQ(same.out, understood ? help.out : "") << asking;
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("dorvane-cli ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line";
}

// Where the tool never installed anything (a mistyped path, the home directory), uninstall fails
// and leaves no record behind; after an earlier uninstall emptied the record, it says so and is done.
TEST_F(CliTest, UninstallWhereNothingIsRecordedSaysSo) {
  const std::string never = "dorvane-cli: Im FA-Verzeichnis " + fa_ +
                            " ist nichts installiert (es enthält keine dorvane.dat); es wurde nichts geändert.\n";
  for (const Arguments& arguments : {Arguments{"uninstall", fa_}, Arguments{"uninstall", "--dry-run", fa_}}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exit_code, 1) << arguments[1];
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, never);
    EXPECT_TRUE(fs::is_empty(fa_)) << "a file was left behind";
  }
  // Where a crash left a trace before the record was written, the uninstall runs as it always did.
  test::WriteBytes(Fa(".b.txt.dorvane-tmp"), "cut off");
  const Outcome cleared = Run({"uninstall", fa_});
  EXPECT_EQ(cleared.exit_code, 0);
  EXPECT_EQ(cleared.err, "");
  fs::remove(Fa(".b.txt.dorvane-tmp"));
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  ExpectQuietSuccess(Run({"uninstall", fa_}));
  const Outcome again = Run({"uninstall", fa_});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.err, "dorvane-cli: Im FA-Verzeichnis " + fa_ + " ist nichts installiert\n");
}

// A lib copied from a CD has read-only files, and their copies arrive read-only. Installing it
// again, or another lib over it, replaces them as any of its files; the protection follows the
// new source. A file the user protected after the install is refused, by the dry run too.
TEST_F(CliTest, TheInstallsOwnReadOnlyCopyIsReplacedByALaterInstall) {
  const std::string cd = MakeDir("cd-lib");
  const std::string copied = MakeDir("copied-lib");
  test::WriteBytes(cd + test::Sep() + "ro.txt", "from the CD");
  test::SetReadOnly(cd + test::Sep() + "ro.txt", true);
  test::WriteBytes(copied + test::Sep() + "ro.txt", "writable");
  struct Step {
    std::string lib;
    std::string bytes;
    bool read_only;
  };
  const Step steps[] = {{cd, "from the CD", true}, {cd, "from the CD", true}, {copied, "writable", false},
                        {cd, "from the CD", true}};
  for (const auto& step : steps) {
    const Outcome planned = Run({"add", "--dry-run", fa_, step.lib});
    EXPECT_EQ(planned.exit_code, 0) << planned.err;
    const Outcome outcome = Run({"add", fa_, step.lib});
    ExpectQuietSuccess(outcome);
    EXPECT_EQ(test::ReadBytes(Fa("ro.txt")), step.bytes);
    EXPECT_EQ(platform::StatusOf(Fa("ro.txt"))->read_only, step.read_only) << step.lib;
  }
  ExpectQuietSuccess(Run({"add", fa_, copied}));
  test::SetReadOnly(Fa("ro.txt"), true);  // the user's protection
  const Outcome planned = Run({"add", "--dry-run", fa_, cd});
  EXPECT_EQ(planned.exit_code, 1);
  EXPECT_NE(planned.out.find("refuse\t" + Field(Fa("ro.txt")) + "\t" + Field(cd + test::Sep() + "ro.txt") +
                             "\tDateizugriff verweigert\n"),
            std::string::npos)
      << planned.out;
  const Outcome refused = Run({"add", fa_, cd});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "dorvane-cli: 1 Datei konnte nicht kopiert werden: " + Fa("ro.txt") + ": Dateizugriff verweigert.\n");
  EXPECT_EQ(test::ReadBytes(Fa("ro.txt")), "writable");
  test::SetReadOnly(Fa("ro.txt"), false);
}

// A lib's file named like the record is refused for what it is, in the plan and in the run.
TEST_F(CliTest, ALibFileNamedLikeTheRecordIsRefusedWithItsTrueReason) {
  test::WriteBytes(Lib("dorvane.dat"), "not a record");
  const std::string reason = "der Name gehört der Liste der installierten Dateien dorvane.dat";
  const Outcome planned = Run({"add", "--dry-run", fa_, lib_});
  EXPECT_EQ(planned.exit_code, 1);
  EXPECT_NE(planned.out.find("refuse\t" + Field(Fa("dorvane.dat")) + "\t" + Field(Lib("dorvane.dat")) + "\t" +
                             reason + "\n"),
            std::string::npos)
      << planned.out;
  const Outcome outcome = Run({"add", fa_, lib_});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "dorvane-cli: 1 Datei konnte nicht kopiert werden: " + Fa("dorvane.dat") + ": " + reason + ".\n");
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "AAA");
  Paths recorded = TargetsOf(lib_);
  recorded.erase(std::find(recorded.begin(), recorded.end(), Fa("dorvane.dat")));
  EXPECT_EQ(ManifestBytes(), Manifest(recorded));
}

// After the FA directory moved, verify points to relocate, for the recorded files and for the
// originals that wait for them.
TEST_F(CliTest, VerifyNamesRelocateAfterTheFaDirectoryMoved) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const Paths old_targets = TargetsOf(lib_);
  const std::string moved = PathOf("moved-fa");
  fs::rename(fa_, moved);
  const std::string s = test::Sep();
  std::string findings;
  for (const auto& target : old_targets)
    findings += target + ": liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)\n";
  findings += moved + s + "a.dll: das Original liegt in " + moved + s + "dorvane.bak" + s +
              "a.dll, aber dorvane.dat verzeichnet den Platz in einem anderen Verzeichnis (wurde das "
              "FA-Verzeichnis verschoben: dorvane-cli relocate)\n";
  const Outcome outcome = Run({"verify", moved});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, findings);
  EXPECT_EQ(outcome.err, "");
}

// The changed versions kept aside pile up until the user empties their folder: the dry run names
// each and deletes nothing; the run deletes them and leaves the originals waiting.
TEST_F(CliTest, BackupsDropChangedEmptiesTheChangedFolder) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  test::WriteBytes(Fa("b.txt"), "edited by the user");
  ASSERT_EQ(Run({"uninstall", fa_}).exit_code, 0);
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  test::WriteBytes(Fa("b.txt"), "edited again");
  ASSERT_EQ(Run({"uninstall", fa_}).exit_code, 0);
  ExpectQuietSuccess(Run({"add", fa_, lib_}));
  const std::string changed = Fa("dorvane.bak") + test::Sep() + "changed" + test::Sep();
  const Paths kept = {changed + "b.txt", changed + "b.txt.2"};
  EXPECT_EQ(test::ReadBytes(kept[1]), "edited again");

  const auto before = Contents(fa_);
  const Outcome dry = Run({"backups", "--drop-changed", "--dry-run", fa_});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, OneALine(kept));
  EXPECT_EQ(Contents(fa_), before) << "the dry run changed something";

  ExpectQuietSuccess(Run({"backups", "--drop-changed", fa_}));
  EXPECT_FALSE(test::Exists(kept[0]));
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak") + test::Sep() + "changed"));
  EXPECT_EQ(Run({"backups", fa_}).out, OneALine({Fa("a.dll")}));
  ExpectQuietSuccess(Run({"uninstall", fa_}));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "FA's own");
}

}  // namespace

namespace {

// A lib laid out in folders: --tree installs every file into the same folder below FA and the
// uninstall takes the folders it made away again; without it the lib installs flat and standard
// error says how many folders were left out.
TEST_F(CliTest, TreeInstallsTheSubfoldersAndWithoutItSaysWhatWasLeftOut) {
  test::MakeDirectory(Lib("sub") + test::Sep() + "inner");
  test::WriteBytes(Lib("sub") + test::Sep() + "inner" + test::Sep() + "x.map", "X");

  const Outcome flat = Run({"add", fa_, lib_});
  EXPECT_EQ(flat.exit_code, 0);
  EXPECT_EQ(flat.err, "dorvane-cli: 2 Unterordner von " + lib_ + " ausgelassen; --tree installiert sie mit\n");
  EXPECT_FALSE(fs::exists(Fa("sub")));
  ExpectQuietSuccess(Run({"uninstall", fa_}));

  const Outcome listed = Run({"list", "-r", lib_});
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out.find(Lib("sub") + test::Sep() + "inner" + test::Sep() + "x.map") != std::string::npos, true);

  const Outcome planned = Run({"add", "--tree", "--dry-run", fa_, lib_});
  EXPECT_NE(planned.out.find("make-folder\t" + Field(Fa("sub") + test::Sep()) + "\t"), std::string::npos)
      << planned.out;
  EXPECT_FALSE(fs::exists(Fa("sub")));

  ExpectQuietSuccess(Run({"add", "--tree", fa_, lib_}));
  EXPECT_EQ(test::ReadBytes(Fa("sub") + test::Sep() + "inner" + test::Sep() + "x.map"), "X");
  EXPECT_EQ(test::ReadBytes(Fa("sub") + test::Sep() + "deep.dll"), "not copied");
  ExpectQuietSuccess(Run({"uninstall", fa_}));
  EXPECT_FALSE(fs::exists(Fa("sub")));
  EXPECT_EQ(ManifestBytes(), "");

  EXPECT_EQ(Run({"installed", "--tree", fa_}).exit_code, 2);
}

// A lib in folders, installed over an original at depth, then the FA directory moves. Relocate
// finds the old FA directory although every recorded path lies in a folder of it (the lib's top
// level holds no file), rewrites files and folders to the same places below the new one, and the
// uninstall leaves the moved directory exactly as it was. Where the paths fit two old places, or
// none, nothing is rewritten.
TEST_F(CliTest, RelocateOfALibInFoldersKeepsEveryPathBelowTheSameFolder) {
  const std::string s = test::Sep();
  const std::string tree_lib = MakeDir("tree-lib");
  for (const char* folder : {"maps", "maps/new"}) test::MakeDirectory(tree_lib + s + folder);
  test::WriteBytes(tree_lib + s + "maps" + s + "m1.map", "lib's m1");
  test::WriteBytes(tree_lib + s + "maps" + s + "new" + s + "n.map", "lib's n");
  test::MakeDirectory(Fa("maps"));
  test::WriteBytes(Fa("maps") + s + "m1.map", "FA's m1");
  test::WriteBytes(Fa("game.exe"), "the game");
  const auto before_install = Tree(fa_);
  ExpectQuietSuccess(Run({"add", "--tree", fa_, tree_lib}));
  const std::string moved = PathOf("moved-fa");
  fs::rename(fa_, moved);

  const Outcome dry = Run({"relocate", "--dry-run", moved});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  const std::string folder_pair = Field(Fa("maps") + s + "new" + s) + "\t" + Field(moved + s + "maps" + s + "new" + s);
  const std::string file_pair =
      Field(Fa("maps") + s + "new" + s + "n.map") + "\t" + Field(moved + s + "maps" + s + "new" + s + "n.map");
  EXPECT_NE(dry.out.find(folder_pair + "\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find(file_pair + "\n"), std::string::npos) << dry.out;

  ExpectQuietSuccess(Run({"relocate", moved}));
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.dat").find(fa_ + s), std::string::npos);
  EXPECT_EQ(Run({"verify", moved}).exit_code, 0);
  ExpectQuietSuccess(Run({"uninstall", moved}));
  auto after = Tree(moved);
  for (const char* record : {"dorvane.dat", "dorvane.sum"}) after.erase(record);
  EXPECT_EQ(after, before_install);

  // The record of a lib file "maps/x.dll" at an old place, the new FA directory holding both
  // "maps/x.dll" and "x.dll": the old place was either the old FA directory or its folder maps.
  const std::string old_place = PathOf("old-fa");
  const Paths recorded = {old_place + s + "maps" + s + "x.dll"};
  test::WriteBytes(moved + s + "x.dll", "x");
  test::WriteBytes(moved + s + "maps" + s + "x.dll", "x");
  test::WriteBytes(moved + s + "dorvane.dat", Manifest(recorded));
  const Outcome ambiguous = Run({"relocate", moved});
  EXPECT_EQ(ambiguous.exit_code, 1);
  EXPECT_NE(ambiguous.err.find("als bisherigem FA-Verzeichnis; nichts wurde umgeschrieben"), std::string::npos)
      << ambiguous.err;
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.dat"), Manifest(recorded));
  // With a folder record beside it and nothing of it in the FA directory, no place fits.
  fs::remove(moved + s + "x.dll");
  fs::remove(moved + s + "maps" + s + "x.dll");
  const Paths with_folder = {old_place + s + "levels" + s + "x.dll", old_place + s + "levels" + s};
  test::WriteBytes(moved + s + "dorvane.dat", Manifest(with_folder));
  const Outcome unknown = Run({"relocate", moved});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("das bisherige FA-Verzeichnis ist nicht zu erkennen"), std::string::npos) << unknown.err;
  EXPECT_EQ(test::ReadBytes(moved + s + "dorvane.dat"), Manifest(with_folder));
}

}  // namespace
