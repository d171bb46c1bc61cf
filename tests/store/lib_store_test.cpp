#include "store/lib_store.h"

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/system_text.h"
#include "platform/volume.h"
#include "store/io_error.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace {

using Paths = std::vector<std::string>;

class LibStoreTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
  }

  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Lib(const std::string& name, const std::string& bytes) const {
    const std::string path = lib_ + test::Sep() + name;
    test::WriteBytes(path, bytes);
    return path;
  }
  std::string ManifestBytes() const { return test::ReadBytes(Fa("dorvane.dat")); }
  void SetManifest(const Paths& lines) const {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    test::WriteBytes(Fa("dorvane.dat"), bytes);
  }
  static std::string Lines(const Paths& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
  }

  template <class F>
  ELibOperationError Reported(F&& call) {
    try {
      call();
    } catch (const ELibOperationError& error) {
      return error;
    }
    ADD_FAILURE() << "no ELibOperationError raised";
    return ELibOperationError({});
  }

  TLibStore store_;
  std::string fa_;
  std::string lib_;
};

TEST(LibPathsTest, OnlyAFileDirectlyInsideTheFaDirectoryMayBeDeleted) {
  const std::string s = test::Sep();
  const std::string fa = s + "games" + s + "fa";
  struct Case {
    std::string path;
    bool inside;
  };
  const Case cases[] = {
      {fa + s + "a.dll", true},
      {fa + s + "sub" + s + "a.dll", true},
      {fa + s + "sub" + s + ".." + s + "a.dll", false},
      {s + "games" + s + "a.dll", false},
      {fa + s + "..", false},
      {fa + s + ".", false},
      {fa + s, false},
      {fa + s + s + "a.dll", false},
      {fa + "x" + s + "a.dll", false},
      {fa + s + std::string("a.dll\0junk", 10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesFileInside(fa, c.path), c.inside) << c.path;
}

TEST_F(LibStoreTest, AddLibCopiesEveryFileAndRecordsItsTarget) {
  store_.AddLib(fa_, {Lib("a.dll", "AAA"), Lib("b.txt", "BB")});
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "AAA");
  EXPECT_EQ(test::ReadBytes(Fa("b.txt")), "BB");
  EXPECT_EQ(ManifestBytes(), Lines({Fa("a.dll"), Fa("b.txt")}));
}

TEST_F(LibStoreTest, AddLibWithAnEmptyListCreatesAndRewritesTheManifest) {
  store_.AddLib(fa_, {});
  EXPECT_EQ(ManifestBytes(), "");
  test::WriteBytes(Fa("dorvane.dat"), "a\r\n\r\nb\r\n\x1a junk");
  store_.AddLib(fa_, {});
  EXPECT_EQ(ManifestBytes(), "a\r\nb\r\n");
}

TEST_F(LibStoreTest, AddingTheSameListTwiceRecordsNothingNewButCopiesAgain) {
  const Paths list = {Lib("a.dll", "1"), Lib("b.dll", "2")};
  store_.AddLib(fa_, list);
  const std::string first = ManifestBytes();
  test::WriteBytes(Fa("a.dll"), "changed by the user");
  // The user's version is kept aside, not overwritten.
  EXPECT_THROW(store_.AddLib(fa_, list), EChangedFilesKept);
  EXPECT_EQ(ManifestBytes(), first);
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "1");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.bak") + test::Sep() + "changed" + test::Sep() + "a.dll"),
            "changed by the user");
}

TEST_F(LibStoreTest, PlacementKeepsEachItemsPosition) {
  SetManifest({Fa("one"), Fa("y")});
  store_.AddLib(fa_, {Lib("x", "x"), Lib("y", "y"), Lib("z", "z")});
  EXPECT_EQ(store_.Manifest().Slot(3), Fa("x"));
  EXPECT_TRUE(store_.Manifest().IsFree(4));
  EXPECT_EQ(store_.Manifest().Slot(5), Fa("z"));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("one"), Fa("y"), Fa("x"), Fa("z")}));
  EXPECT_EQ(test::ReadBytes(Fa("y")), "y");
}

TEST_F(LibStoreTest, OtherLetterCaseIsRecordedAgain) {
  SetManifest({Fa("A.DLL")});
  store_.AddLib(fa_, {Lib("a.dll", "a")});
  EXPECT_EQ(ManifestBytes(), Lines({Fa("A.DLL"), Fa("a.dll")}));
}

// Where letter case does not count, the file recorded in one spelling is the same lib file in the
// other: it is overwritten, not kept as an original, and an uninstall removes it and leaves no
// backup behind. The lib file named like the backup folder in capitals is refused as well.
TEST_F(LibStoreTest, WhereLetterCaseDoesNotCountALibsFileInAnotherSpellingIsNoOriginal) {
  const auto volume = platform::VolumeCaseOf(fa_);
  ASSERT_TRUE(volume);
  if (volume->case_sensitive) GTEST_SKIP() << "the temporary directory's volume tells letter case apart";
  store_.AddLib(fa_, {Lib("Data.pak", "first lib")});
  test::WriteBytes(lib_ + test::Sep() + "data.pak", "second lib");
  const auto error = Reported([&] {
    store_.AddLib(fa_, {lib_ + test::Sep() + "data.pak", Lib("DORVANE.BAK", "not a folder")});
  });
  EXPECT_EQ(error.Message(),
            "1 Datei konnte nicht kopiert werden: " + Fa("DORVANE.BAK") +
                platform::SystemTextOf(": der Name gehört dem Sicherungsordner dorvane.bak"));
  EXPECT_EQ(test::ReadBytes(Fa("data.pak")), "second lib");
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("Data.pak"), Fa("data.pak")}));

  store_.UninstallLibs(fa_);
  EXPECT_FALSE(test::Exists(Fa("data.pak")));
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(ManifestBytes(), "");
}

TEST_F(LibStoreTest, TwoItemsWithOneBareNameAreRecordedOnceAndTheLaterWins) {
  const std::string other = lib_ + test::Sep() + "sub";
  test::MakeDirectory(other);
  test::WriteBytes(other + test::Sep() + "a.dll", "later");
  store_.AddLib(fa_, {Lib("a.dll", "earlier"), other + test::Sep() + "a.dll"});
  EXPECT_EQ(ManifestBytes(), Lines({Fa("a.dll")}));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "later");
}

TEST_F(LibStoreTest, AFileNamedLikeTheManifestIsReportedAndNeverRecorded) {
  SetManifest({Fa("old.dll")});
  const auto error = Reported([&] { store_.AddLib(fa_, {Lib("dorvane.dat", "evil\r\n"), Lib("b", "b")}); });
  ASSERT_EQ(error.Failures().size(), 1u);
  EXPECT_EQ(error.Failures()[0].path, Fa("dorvane.dat"));
  EXPECT_EQ(error.Failures()[0].reason, TReason::Store(TStoreReason::kManifestFileNameReserved));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("old.dll"), Fa("b")}));
}

TEST_F(LibStoreTest, AFailedCopyIsReportedAndNotRecorded) {
  SetManifest({Fa("kept.dll")});
  const std::string game_file = Fa("game.exe");
  test::WriteBytes(game_file, "original");
  test::SetReadOnly(game_file, true);
  const auto error = Reported([&] {
    store_.AddLib(fa_,
                  {Lib("game.exe", "replacement"), lib_ + test::Sep() + "missing.dll", Lib("c.dll", "c")});
  });
  EXPECT_EQ(error.Message(),
            "2 Dateien konnten nicht kopiert werden, zuerst " + game_file + ": Dateizugriff verweigert");
  EXPECT_EQ(test::ReadBytes(game_file), "original");
  EXPECT_EQ(ManifestBytes(), Lines({Fa("kept.dll"), Fa("c.dll")}));
}

// Two items of one list on the same place, where FA's own file stands, one of whose copies fails
// (its source is a folder): the copy that arrived keeps the place recorded and the original waits
// in the backup as for any installed file, whichever of the two came first; the uninstall then
// puts the original back.
TEST_F(LibStoreTest, APlaceThatOneOfTwoCopiesFilledStaysRecorded) {
  const std::string folder = MakeDir("other") + test::Sep() + "a.dll";
  ASSERT_TRUE(platform::MakeDirectory(folder).ok());
  const std::string file = Lib("a.dll", "the lib's");
  for (const bool folder_first : {true, false}) {
    SCOPED_TRACE(folder_first ? "the failing copy first" : "the failing copy second");
    test::WriteBytes(Fa("a.dll"), "FA's own");
    const Paths list = folder_first ? Paths{folder, file} : Paths{file, folder};
    const auto error = Reported([&] { store_.AddLib(fa_, list); });
    EXPECT_EQ(error.Message(),
              "1 Datei konnte nicht kopiert werden: " + folder + ": Dateizugriff verweigert");
    EXPECT_EQ(ManifestBytes(), Lines({Fa("a.dll")}));
    EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "the lib's");
    store_.UninstallLibs(fa_);
    EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "FA's own");
  }
}

TEST_F(LibStoreTest, AFailedCopyOfARecordedPathKeepsItsRecord) {
  store_.AddLib(fa_, {Lib("a.dll", "1")});
  test::SetReadOnly(Fa("a.dll"), true);
  const auto error = Reported([&] { store_.AddLib(fa_, {Lib("a.dll", "2")}); });
  EXPECT_EQ(error.Message(),
            "1 Datei konnte nicht kopiert werden: " + Fa("a.dll") + ": Dateizugriff verweigert");
  EXPECT_EQ(ManifestBytes(), Lines({Fa("a.dll")}));
}

// The slot table grows past the thousandth slot: every item keeps the slot of its position.
TEST_F(LibStoreTest, PathsPastTheThousandthSlotAreRecordedInTheirPlaces) {
  Paths full;
  for (int i = 1; i <= 999; ++i) full.push_back(Fa("f" + std::to_string(i)));
  full.push_back("");  // a hand-edited empty line: slot 1000 is the first free one
  SetManifest(full);
  store_.AddLib(fa_, {Lib("new1", "1"), Lib("new2", "2"), Lib("new3", "3")});
  EXPECT_EQ(store_.Manifest().Slot(1000), Fa("new1"));
  EXPECT_EQ(store_.Manifest().Slot(1002), Fa("new3"));
  full.back() = Fa("new1");
  full.push_back(Fa("new2"));
  full.push_back(Fa("new3"));
  EXPECT_EQ(ManifestBytes(), Lines(full));
}

// With the first thousand slots taken, an original is kept in the backup like any other: its place
// is recorded in slot 1001, and the uninstall puts it back.
TEST_F(LibStoreTest, WithAThousandSlotsTakenAnOriginalIsStillKeptAndPutBack) {
  Paths full;
  for (int i = 1; i <= 1000; ++i) full.push_back(Fa("f" + std::to_string(i)));
  SetManifest(full);
  test::WriteBytes(Fa("game.exe"), "original");
  store_.AddLib(fa_, {Lib("game.exe", "replacement"), Lib("new.dll", "n")});
  EXPECT_EQ(test::ReadBytes(Fa("game.exe")), "replacement");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.bak") + test::Sep() + "game.exe"), "original");
  full.push_back(Fa("game.exe"));
  full.push_back(Fa("new.dll"));
  EXPECT_EQ(ManifestBytes(), Lines(full));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(test::ReadBytes(Fa("game.exe")), "original");
  EXPECT_FALSE(test::Exists(Fa("new.dll")));
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(ManifestBytes(), "");
}

TEST_F(LibStoreTest, AFilledSlotAtTheItemsPositionIsNeverReplaced) {
  // The empty first line makes slot 1 the first free one; slot 2 is filled.
  SetManifest({"", Fa("b"), "", Fa("d")});
  store_.AddLib(fa_, {Lib("p", "p"), Lib("q", "q"), Lib("r", "r")});
  EXPECT_EQ(store_.Manifest().Slot(1), Fa("p"));
  EXPECT_EQ(store_.Manifest().Slot(2), Fa("b"));
  EXPECT_EQ(store_.Manifest().Slot(3), Fa("q"));  // the lowest free slot, since slot 2 is filled
  EXPECT_EQ(store_.Manifest().Slot(4), Fa("d"));
  EXPECT_EQ(store_.Manifest().Slot(5), Fa("r"));
}

TEST_F(LibStoreTest, AddLibFailsBeforeCopyingWhenTheFaDirectoryIsGone) {
  try {
    store_.AddLib(fa_ + test::Sep() + "gone", {Lib("a.dll", "a")});
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 3);
    EXPECT_EQ(error.Message(), platform::SystemTextOf("Ungültiger Dateiname"));
  }
}

// The manifest records the places about to be filled before any copy lands there, so a manifest
// that cannot be written stops the install before it copies anything; the original it had already
// moved into the backup goes back.
TEST_F(LibStoreTest, ReadOnlyManifestFailsBeforeAnyCopyAndLeavesTheOriginalsInPlace) {
  SetManifest({Fa("old")});
  test::WriteBytes(Fa("old"), "");
  test::WriteBytes(Fa("game.dll"), "original");
  test::SetReadOnly(Fa("dorvane.dat"), true);
  try {
    store_.AddLib(fa_, {Lib("a.dll", "a"), Lib("game.dll", "replacement")});
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 5);
    EXPECT_EQ(error.Message(), "Dateizugriff verweigert");
  }
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_EQ(test::ReadBytes(Fa("game.dll")), "original");
  EXPECT_FALSE(test::Exists(Fa("dorvane.bak")));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("old")}));
}

// An uninstall that could not rewrite its record would delete every file it names and go on
// naming them, their originals left in the backup and the game without them: it refuses before
// its first deletion, as the add does, naming the record.
TEST_F(LibStoreTest, ReadOnlyManifestFailsTheUninstallBeforeItDeletesAnything) {
  test::WriteBytes(Fa("game.dll"), "original");
  store_.AddLib(fa_, {Lib("a.dll", "a"), Lib("game.dll", "replacement")});
  const std::string recorded = ManifestBytes();
  test::SetReadOnly(Fa("dorvane.dat"), true);
  try {
    store_.UninstallLibs(fa_);
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 5);
    EXPECT_EQ(error.Message(), "Dateizugriff verweigert");
    EXPECT_EQ(error.Path, Fa("dorvane.dat"));
  }
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "a");
  EXPECT_EQ(test::ReadBytes(Fa("game.dll")), "replacement");
  EXPECT_EQ(ManifestBytes(), recorded);
  test::SetReadOnly(Fa("dorvane.dat"), false);
  store_.UninstallLibs(fa_);
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_EQ(test::ReadBytes(Fa("game.dll")), "original");
}

TEST_F(LibStoreTest, UninstallDeletesEveryRecordedFileAndEmptiesTheManifest) {
  store_.AddLib(fa_, {Lib("a.dll", "a"), Lib("b.dll", "b")});
  test::WriteBytes(Fa("user.cfg"), "mine");
  store_.UninstallLibs(fa_);
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_FALSE(test::Exists(Fa("b.dll")));
  EXPECT_EQ(test::ReadBytes(Fa("user.cfg")), "mine");
  EXPECT_EQ(ManifestBytes(), "");
}

TEST_F(LibStoreTest, UninstallWithoutAManifestCreatesAnEmptyOne) {
  store_.UninstallLibs(fa_);
  EXPECT_EQ(ManifestBytes(), "");
}

TEST_F(LibStoreTest, UninstallPassesSilentlyOverFilesAlreadyGone) {
  SetManifest({Fa("gone.dll"), "", Fa("here.dll")});
  test::WriteBytes(Fa("here.dll"), "");
  store_.UninstallLibs(fa_);
  EXPECT_FALSE(test::Exists(Fa("here.dll")));
  EXPECT_EQ(ManifestBytes(), "");
}

// A manifest written by hand, of more lines than the thousand the table once held: every line is
// read, and every file it names is deleted.
TEST_F(LibStoreTest, UninstallReadsEveryLine) {
  Paths lines;
  for (int i = 1; i <= 1005; ++i) {
    lines.push_back(Fa("f" + std::to_string(i)));
    test::WriteBytes(lines.back(), "");
  }
  lines.insert(lines.begin() + 1002, "");  // an empty line past the thousandth names nothing
  SetManifest(lines);
  test::WriteBytes(Fa("game.exe"), "not recorded");
  store_.UninstallLibs(fa_);
  for (const auto& line : lines) {
    if (line.empty()) continue;
    EXPECT_FALSE(test::Exists(line)) << line;
  }
  EXPECT_EQ(test::ReadBytes(Fa("game.exe")), "not recorded");
  EXPECT_EQ(ManifestBytes(), "");
}

TEST_F(LibStoreTest, FilesThatCannotBeDeletedStayRecordedAndAreReported) {
  store_.AddLib(fa_, {Lib("a.dll", "a"), Lib("ro.dll", "r"), Lib("held.dll", "h"), Lib("c.dll", "c")});
  test::SetReadOnly(Fa("ro.dll"), true);
  test::HeldFile held(test::HeldFile::Mode::kRead, Fa("held.dll"));
  ASSERT_TRUE(held.Holding());
  const auto error = Reported([&] { store_.UninstallLibs(fa_); });
  EXPECT_EQ(error.Message(), platform::SystemTextOf("2 Dateien konnten nicht gelöscht werden, zuerst ") +
                                 Fa("ro.dll") + ": Dateizugriff verweigert");
  EXPECT_EQ(ManifestBytes(), Lines({Fa("ro.dll"), Fa("held.dll")}));
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_FALSE(test::Exists(Fa("c.dll")));
}

TEST_F(LibStoreTest, APathOutsideTheFaDirectoryIsNeverDeleted) {
  const std::string outside = Lib("precious.txt", "keep me");
  // A path below a folder of FA that leads up and out again.
  const std::string s = test::Sep();
  const std::string nested = MakeDir("fa" + s + "sub") + s + ".." + s + ".." + s + "lib" + s + "precious.txt";
  test::WriteBytes(Fa("mine.dll"), "");
  SetManifest({outside, Fa("mine.dll"), nested, Fa("..")});
  const auto error = Reported([&] { store_.UninstallLibs(fa_); });
  EXPECT_EQ(error.Failures().size(), 3u);
  EXPECT_EQ(error.Failures()[0].reason.Text(),
            "liegt nicht direkt im FA-Verzeichnis (wurde es verschoben: dorvane-cli relocate)");
  EXPECT_EQ(test::ReadBytes(outside), "keep me");
  EXPECT_FALSE(test::Exists(Fa("mine.dll")));
  EXPECT_EQ(ManifestBytes(), Lines({outside, nested, Fa("..")}));
}

TEST_F(LibStoreTest, ChangeReplacesTheInstalledLib) {
  store_.AddLib(fa_, {Lib("a", "a"), Lib("b", "b")});
  store_.ChangeToNewLib(fa_, {Lib("c", "c")});
  EXPECT_FALSE(test::Exists(Fa("a")));
  EXPECT_FALSE(test::Exists(Fa("b")));
  EXPECT_EQ(test::ReadBytes(Fa("c")), "c");
  EXPECT_EQ(ManifestBytes(), Lines({Fa("c")}));
}

TEST_F(LibStoreTest, ChangeStopsBeforeInstallingWhenTheUninstallFailed) {
  store_.AddLib(fa_, {Lib("a", "a")});
  test::SetReadOnly(Fa("a"), true);
  Reported([&] { store_.ChangeToNewLib(fa_, {Lib("c", "c")}); });
  EXPECT_FALSE(test::Exists(Fa("c")));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("a")}));
}

TEST_F(LibStoreTest, AnyManifestBytesLoadWithoutHarm) {
  std::string bytes(std::string("\0\r\r\n\n\xff\xfe", 7));
  bytes += std::string(3 << 20, 'm');
  bytes += "\r\x1a";
  test::WriteBytes(Fa("dorvane.dat"), bytes);
  store_.AddLib(fa_, {Lib("a", "a")});
  EXPECT_TRUE(store_.Manifest().ContainsPath(Fa("a")));
  Reported([&] { store_.UninstallLibs(fa_); });  // the odd lines name nothing inside the FA directory
  EXPECT_FALSE(test::Exists(Fa("a")));
}

// A line of megabytes names nothing the uninstall may delete: the message names it cut short, the
// failure and the manifest keep it whole.
TEST_F(LibStoreTest, AHugeLineIsCutInTheMessageOnly) {
  const std::string huge = fa_ + test::Sep() + std::string(4 << 20, 'h') + test::Sep() + "x";
  SetManifest({huge});
  const auto error = Reported([&] { store_.UninstallLibs(fa_); });
  EXPECT_LT(error.Message().size(), 400u);
  ASSERT_EQ(error.Failures().size(), 1u);
  EXPECT_EQ(error.Failures()[0].path, huge);
  EXPECT_EQ(ManifestBytes(), Lines({huge}));
}

TEST_F(LibStoreTest, ANameThatWouldBreakItsManifestLineIsNeitherCopiedNorRecorded) {
  if (platform::NativePathStyle() == platform::PathStyle::kWindows)
    GTEST_SKIP() << "Windows names hold no CR or Ctrl-Z";
  // Recorded, "game.exe\rjunk" would be read back as the lines "game.exe" and "junk", and the
  // next uninstall would delete the game's own file.
  const std::string game_file = Fa("game.exe");
  test::WriteBytes(game_file, "original");
  const auto error = Reported([&] {
    store_.AddLib(
        fa_, {Lib("game.exe\rjunk", "lib"), Lib(std::string("save\x1a") + "0", "lib"), Lib("ok.dll", "ok")});
  });
  ASSERT_EQ(error.Failures().size(), 2u);
  EXPECT_EQ(error.Failures()[0].path, Fa("game.exe\rjunk"));
  EXPECT_EQ(error.Failures()[0].reason.Text(),
            platform::SystemTextOf("Name enthält ein Zeichen, das dorvane.dat nicht aufnehmen kann"));
  EXPECT_FALSE(test::Exists(Fa("game.exe\rjunk")));
  EXPECT_EQ(ManifestBytes(), Lines({Fa("ok.dll")}));
  store_.UninstallLibs(fa_);
  EXPECT_EQ(test::ReadBytes(game_file), "original");
}

TEST_F(LibStoreTest, InstalledFilesListsWhatAnUninstallWouldMeetAndChangesNothing) {
  Paths lines = {Fa("a"), "", Fa("b")};
  for (int i = 4; i <= 1000; ++i) lines.push_back(Fa("f" + std::to_string(i)));
  lines.push_back(Fa("past-the-end"));
  const std::string before = Lines(lines) + "\x1a behind the end";
  test::WriteBytes(Fa("dorvane.dat"), before);

  const Paths installed = store_.InstalledFiles(fa_);
  ASSERT_EQ(installed.size(), 1000u);
  EXPECT_EQ(installed[0], Fa("a"));
  EXPECT_EQ(installed[1], Fa("b"));
  EXPECT_EQ(installed[998], Fa("f1000"));
  EXPECT_EQ(installed.back(), Fa("past-the-end"));
  EXPECT_EQ(ManifestBytes(), before);
}

TEST_F(LibStoreTest, InstalledFilesOfAMissingManifestIsEmptyAndCreatesNone) {
  EXPECT_TRUE(store_.InstalledFiles(fa_).empty());
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat")));
}

TEST_F(LibStoreTest, InstalledFilesReportsAManifestItCannotRead) {
  SetManifest({Fa("a")});
  test::HeldFile held(test::HeldFile::Mode::kWrite, Fa("dorvane.dat"));
  ASSERT_TRUE(held.Holding());
  try {
    store_.InstalledFiles(fa_);
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 32);
  }
}

}  // namespace
