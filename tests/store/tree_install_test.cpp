// Libs laid out in folders: each file goes to the same place below the FA directory, the folders an
// install makes go again with the uninstall, and nothing is written or deleted through a link.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_style.h"
#include "source/source_listing.h"
#include "store/fa_paths.h"
#include "store/lib_store.h"
#include "store/plan.h"
#include "store/verify.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class TreeInstallTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
  }

  // A relative path written with '/', in the system's separator.
  static std::string Native(std::string relative) {
    for (char& c : relative) {
      if (c == '/') c = platform::NativeSeparator();
    }
    return relative;
  }
  std::string Fa(const std::string& relative) const { return fa_ + test::Sep() + Native(relative); }
  std::string Lib(const std::string& relative) const { return lib_ + test::Sep() + Native(relative); }
  void Put(const std::string& path, const std::string& bytes) const {
    fs::create_directories(fs::path(path).parent_path());
    test::WriteBytes(path, bytes);
  }
  // The lib's items as the tree listing gives them.
  std::vector<TSourceItem> Items() const {
    TStringVector listed;
    ListSourceTree(lib_, listed);
    std::vector<TSourceItem> items;
    for (const auto& path : listed.Lines()) items.push_back({path, RelativeToSource(lib_, path)});
    return items;
  }
  std::vector<std::string> Recorded() { return store_.InstalledFiles(fa_); }

  TLibStore store_;
  std::string fa_;
  std::string lib_;
};

// A lib three levels deep over FA's originals at several depths, through add, change and
// uninstall: FA exactly as before afterwards, FA's own folders kept (an empty one too), the
// folders the install made removed.
TEST_F(TreeInstallTest, ThreeLevelsDeepThroughAddChangeAndUninstall) {
  Put(Fa("top.txt"), "FA top");
  Put(Fa("maps/m1.map"), "FA map");
  Put(Fa("maps/deep/d.dat"), "FA deep");
  fs::create_directories(Fa("empty"));
  const test::Tree before = test::Snapshot(fa_);

  Put(Lib("top.txt"), "lib top");
  Put(Lib("maps/m1.map"), "lib map");
  Put(Lib("maps/deep/d.dat"), "lib deep");
  Put(Lib("textures/t.dds"), "lib texture");
  Put(Lib("textures/hd/x/t.dds"), "lib hd texture");
  store_.AddLib(fa_, Items());
  EXPECT_EQ(test::ReadBytes(Fa("maps/deep/d.dat")), "lib deep");
  EXPECT_EQ(test::ReadBytes(Fa("textures/hd/x/t.dds")), "lib hd texture");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.bak/maps/deep/d.dat")), "FA deep");
  // Each folder the install made is recorded, with the separator behind it.
  const auto recorded = Recorded();
  for (const char* folder : {"textures", "textures/hd", "textures/hd/x"})
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), Fa(folder) + test::Sep()), recorded.end()) << folder;
  EXPECT_EQ(std::find(recorded.begin(), recorded.end(), Fa("maps") + test::Sep()), recorded.end());
  // Everything the tool left is as it left it.
  for (const auto& finding : VerifyFaDirectory(store_, fa_)) EXPECT_TRUE(finding.AsTheToolLeftIt()) << finding.text;

  // The change puts FA back, then installs the second lib.
  fs::remove_all(lib_);
  Put(Lib("textures/b/b.dds"), "lib B");
  store_.ChangeToNewLib(fa_, Items());
  EXPECT_EQ(test::ReadBytes(Fa("maps/deep/d.dat")), "FA deep");
  EXPECT_FALSE(fs::exists(Fa("textures/hd")));
  EXPECT_EQ(test::ReadBytes(Fa("textures/b/b.dds")), "lib B");

  store_.UninstallLibs(fa_);
  test::Tree after = test::Snapshot(fa_);
  after.erase("dorvane.dat");
  after.erase("dorvane.sum");
  EXPECT_EQ(test::Differences(before, after), "");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

// A user's file in a folder the install made keeps its folder, and verify names the folder; once
// the file is gone, the next uninstall removes the folder.
TEST_F(TreeInstallTest, AFolderTheInstallMadeStaysWhileItHoldsAnotherFile) {
  Put(Lib("mods/a/a.txt"), "lib");
  store_.AddLib(fa_, Items());
  Put(Fa("mods/a/user.sav"), "the user's");
  store_.UninstallLibs(fa_);
  EXPECT_EQ(test::ReadBytes(Fa("mods/a/user.sav")), "the user's");
  EXPECT_FALSE(fs::exists(Fa("mods/a/a.txt")));
  std::vector<std::string> named;
  for (const auto& finding : VerifyFaDirectory(store_, fa_)) {
    EXPECT_EQ(finding.kind, TFinding::Kind::kFolderKept) << finding.text;
    named.push_back(finding.text.substr(0, finding.text.find(": ")));
  }
  EXPECT_EQ(named, (std::vector<std::string>{Fa("mods"), Fa("mods/a")}));

  fs::remove(Fa("mods/a/user.sav"));
  store_.UninstallLibs(fa_);
  EXPECT_FALSE(fs::exists(Fa("mods")));
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

// A flat lib is recorded byte for byte as before: the bare names, no folder lines.
TEST_F(TreeInstallTest, AFlatLibIsRecordedAsBefore) {
  Put(Lib("a.dll"), "A");
  Put(Lib("sub/b.dll"), "B");
  TStringVector flat;
  ListSourceFiles(lib_, flat);
  store_.AddLib(fa_, flat.Lines());
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), Fa("a.dll") + "\r\n");
  EXPECT_FALSE(fs::exists(Fa("sub")));
  EXPECT_EQ(CountSubfolders(lib_), 1u);
}

// The dry run lists the folders it would make and, for the uninstall, remove.
TEST_F(TreeInstallTest, TheDryRunNamesTheFolders) {
  Put(Lib("a/b/c.txt"), "lib");
  const TPlan add = store_.PlanAdd(fa_, Items());
  std::vector<std::string> made;
  for (const auto& step : add.steps) {
    if (step.action == TPlanAction::kMakeFolder) made.push_back(step.path);
  }
  EXPECT_EQ(made, (std::vector<std::string>{Fa("a") + test::Sep(), Fa("a/b") + test::Sep()}));
  EXPECT_FALSE(fs::exists(Fa("a")));

  store_.AddLib(fa_, Items());
  std::vector<std::string> removed;
  for (const auto& step : store_.PlanUninstall(fa_).steps) {
    if (step.action == TPlanAction::kRemoveFolder) removed.push_back(step.path);
  }
  EXPECT_EQ(removed, (std::vector<std::string>{Fa("a/b") + test::Sep(), Fa("a") + test::Sep()}));
  EXPECT_TRUE(fs::exists(Fa("a/b/c.txt")));
}

#ifndef _WIN32
// A folder of FA that is a link elsewhere: the install writes nothing through it, and an uninstall
// of a record that leads through it deletes nothing there.
TEST_F(TreeInstallTest, NothingIsWrittenOrDeletedThroughALink) {
  const std::string home = MakeDir("home");
  Put(home + test::Sep() + "m1.map", "the user's home file");
  fs::create_directory_symlink(home, Fa("maps"));
  Put(Lib("maps/m1.map"), "lib map");
  Put(Lib("maps/new.map"), "lib new");
  Put(Lib("top.txt"), "lib top");
  try {
    store_.AddLib(fa_, Items());
    ADD_FAILURE() << "no failure reported";
  } catch (const ELibOperationError& failure) {
    ASSERT_EQ(failure.Failures().size(), 2u);
    EXPECT_TRUE(failure.Failures()[0].reason.Is(TStoreReason::kThroughLink));
  }
  EXPECT_EQ(test::ReadBytes(home + test::Sep() + "m1.map"), "the user's home file");
  EXPECT_FALSE(fs::exists(home + test::Sep() + "new.map"));
  EXPECT_EQ(test::ReadBytes(Fa("top.txt")), "lib top");
  EXPECT_EQ(Recorded(), std::vector<std::string>{Fa("top.txt")});
}
#endif

// Manifest lines that lead out of the FA directory or through a link are refused and reported, and
// stay recorded; nothing they name is deleted.
TEST_F(TreeInstallTest, HostileRecordsAreRefused) {
  const std::string outside = Write("outside.txt", "not FA's");
  fs::create_directories(Fa("real"));
  std::vector<std::string> lines = {
      Fa("real/../../outside.txt"),
      outside,
      Fa("real/./x"),
      Fa("../outside.txt"),
      Fa("real/..") + test::Sep(),
  };
#ifndef _WIN32
  fs::create_directory_symlink(Dir(), Fa("link"));
  lines.push_back(Fa("link/outside.txt"));
  lines.push_back(Fa("link") + test::Sep());
#endif
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  test::WriteBytes(Fa("dorvane.dat"), bytes);
  try {
    store_.UninstallLibs(fa_);
    ADD_FAILURE() << "no failure reported";
  } catch (const ELibOperationError& failure) {
    EXPECT_EQ(failure.Failures().size(), lines.size());
  }
  EXPECT_EQ(test::ReadBytes(outside), "not FA's");
  EXPECT_TRUE(fs::is_directory(Dir()));
  EXPECT_EQ(Recorded(), lines);
}

#ifndef _WIN32
// Where letter case counts on the volume, FA under Wine still takes "Maps" for its "maps": the
// lib's file goes into FA's folder, no second spelling is made, and two files of the lib that
// differ only in case somewhere in their paths are one file to FA, the later refused.
TEST_F(TreeInstallTest, TheLetterCaseRuleHoldsForEveryFolder) {
  Put(Fa("maps/old.dds"), "FA");
  Put(Lib("Maps/X.dds"), "lib X");
  Put(Lib("Maps/Inner/y.dds"), "lib y");
  Put(Lib("maps/inner/Y.dds"), "lib Y again");
  try {
    store_.AddLib(fa_, Items());
    ADD_FAILURE() << "no failure reported";
  } catch (const ELibOperationError& failure) {
    ASSERT_EQ(failure.Failures().size(), 1u);
    EXPECT_TRUE(failure.Failures()[0].reason.Is(TStoreReason::kSameNameInOtherCase));
  }
  EXPECT_EQ(test::ReadBytes(Fa("maps/X.dds")), "lib X");
  EXPECT_FALSE(fs::exists(Fa("Maps")));
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")).find(Fa("maps") + "/\r\n"), std::string::npos)
      << "FA's own folder recorded as made by the install";
  store_.UninstallLibs(fa_);
  EXPECT_EQ(test::ReadBytes(Fa("maps/old.dds")), "FA");
  EXPECT_FALSE(fs::exists(Fa("maps/Inner")));
}

// The same rule for the files in a folder: an original whose name differs from the lib file's only
// in case, at any depth, stands at the lib file's place to FA. It waits in the backup's folder
// under its own spelling and comes back under it; a file of another name beside it stays.
TEST_F(TreeInstallTest, AnOriginalInAnotherSpellingAtDepthWaitsAndComesBackUnderItsOwn) {
  Put(Fa("maps/deep/M1.map"), "FA's M1");
  Put(Fa("maps/deep/m2.map"), "FA's m2");
  Put(Lib("Maps/deep/m1.map"), "lib m1");
  const test::Tree before = test::Snapshot(fa_);
  store_.AddLib(fa_, Items());
  EXPECT_EQ(test::ReadBytes(Fa("maps/deep/m1.map")), "lib m1");
  EXPECT_FALSE(fs::exists(Fa("maps/deep/M1.map"))) << "FA would take either spelling";
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.bak/maps/deep/M1.map")), "FA's M1");
  EXPECT_EQ(test::ReadBytes(Fa("maps/deep/m2.map")), "FA's m2");
  store_.UninstallLibs(fa_);
  test::Tree after = test::Snapshot(fa_);
  for (const char* own : {"dorvane.dat", "dorvane.sum"}) after.erase(own);
  EXPECT_EQ(after, before);
}
#endif

TEST(TreePathsTest, OnlyAPathBelowTheFaDirectoryMayBeDeleted) {
  const std::string s = test::Sep();
  const std::string fa = s + "games" + s + "fa";
  struct Case {
    std::string path;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {fa + s + "a.dll", true, false},
      {fa + s + "maps" + s + "deep" + s + "a.dll", true, false},
      {fa + s + "maps" + s, false, true},
      {fa + s + "maps" + s + ".." + s + "a.dll", false, false},
      {fa + s + "maps" + s + "." + s + "a.dll", false, false},
      {fa + s + "maps" + s + s + "a.dll", false, false},
      {fa + s + ".." + s, false, false},
      {fa + s + s, false, false},
      {s + "games" + s + "maps" + s, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesFileInside(fa, c.path), c.file) << c.path;
    EXPECT_EQ(NamesFolderInside(fa, c.path), c.folder) << c.path;
  }
}

// The tree listing: every file at every depth, a folder's files before its subfolders, hidden
// folders and links to folders left out.
TEST_F(TreeInstallTest, TheTreeListingOrder) {
  Put(Lib("z.txt"), "");
  Put(Lib("b/inner/i.txt"), "");
  Put(Lib("a/a.txt"), "");
  Put(Lib("b/b.txt"), "");
#ifndef _WIN32
  Put(Lib(".hidden/h.txt"), "");
  fs::create_directory_symlink(Lib("a"), Lib("c-link"));
#endif
  TStringVector listed;
  ListSourceTree(lib_, listed);
  EXPECT_EQ(listed.Lines(), (std::vector<std::string>{Lib("z.txt"), Lib("a/a.txt"), Lib("b/b.txt"),
                                                      Lib("b/inner/i.txt")}));
  EXPECT_EQ(RelativeToSource(lib_, Lib("b/inner/i.txt")), Native("b/inner/i.txt"));
}

}  // namespace
