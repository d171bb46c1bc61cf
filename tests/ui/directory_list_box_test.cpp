// The directory tree on a real directory tree, and on the real root.
#include "ui/directory_list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "store/io_error.h"
#include "store/messages.h"
#include "tests/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

const TControlRow& TreeRow() {
  return ControlRow(TControlId::kDirectoryListBox1);
}

std::vector<std::string> SubdirectoryNames(const TDirectoryListBox& tree) {
  std::vector<std::string> names;
  for (const auto& entry : tree.Entries()) {
    if (entry.picture == TFolderPicture::kClosedFolder) names.push_back(entry.name);
  }
  return names;
}

// What a tree shows, to tell whether it changed.
std::vector<std::string> Shown(const TDirectoryListBox& tree) {
  std::vector<std::string> shown{tree.Directory(), std::to_string(tree.Selected())};
  for (const auto& entry : tree.Entries()) shown.push_back(entry.name + "|" + entry.path);
  return shown;
}

// The chain of a directory, worked out by the standard library: its root, then each name with
// the path up to it.
std::vector<std::pair<std::string, std::string>> ExpectedChain(const std::string& directory) {
  const fs::path path(directory);
  const std::string root = path.root_path().string();
  std::vector<std::pair<std::string, std::string>> chain{{root, root}};
  std::string up_to = root;
  for (const auto& part : path.relative_path()) {
    if (part.empty()) continue;
    up_to = up_to == root ? root + part.string() : up_to + test::Sep() + part.string();
    chain.emplace_back(part.string(), up_to);
  }
  return chain;
}

class DirectoryListBoxTest : public test::CurrentDirectoryTest {
 protected:
  void SetUp() override {
    test::CurrentDirectoryTest::SetUp();
    root_ = MakeDir("tree");
    // Created out of order, and so that ignoring case sorts otherwise than the bytes do.
    for (const char* name : {"gamma", "Beta", "alpha"}) test::MakeDirectory(In(name));
    test::MakeDirectory(In(".hidden"));
    test::MakeHidden(In(".hidden"));
    test::MakeDirectory(In("Beta" + test::Sep() + "inner"));
    test::WriteBytes(In("file.txt"), "x");
    test::WriteBytes(In("Beta" + test::Sep() + "notes.txt"), "x");
    elsewhere_ = MakeDir("elsewhere");
    test::MakeDirectory(elsewhere_ + test::Sep() + "other");
    ChangeTo(root_);
  }

  std::string In(const std::string& name) const { return root_ + test::Sep() + name; }

  // Counts the tree's change events and notes what the tree showed at each.
  void Watch(TDirectoryListBox& tree) {
    tree.OnChange = [this, &tree](TObject* sender) {
      ++changes_;
      EXPECT_EQ(sender, &tree);
      seen_in_change_ = tree.Directory();
      subdirectories_in_change_ = SubdirectoryNames(tree);
    };
    tree.OnEntriesChanged = [this] { ++rebuilds_; };
  }

  std::string root_;
  std::string elsewhere_;
  int changes_ = 0;
  int rebuilds_ = 0;
  std::string seen_in_change_;
  std::vector<std::string> subdirectories_in_change_;
};

TEST_F(DirectoryListBoxTest, StartsOnTheCurrentDirectoryWithItsChainAndSubdirectories) {
  TDirectoryListBox tree(TreeRow());
  EXPECT_EQ(tree.Directory(), root_);
  EXPECT_EQ(Current(), root_);

  const auto chain = ExpectedChain(root_);
  ASSERT_EQ(tree.Entries().size(), chain.size() + 3);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const auto& entry = tree.Entries()[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.name, chain[i].first);
    EXPECT_EQ(entry.path, i + 1 == chain.size() ? root_ : chain[i].second);
    EXPECT_EQ(entry.picture,
              i + 1 == chain.size() ? TFolderPicture::kCurrentFolder : TFolderPicture::kOpenFolder);
    EXPECT_EQ(entry.level, static_cast<int>(i));
  }
  EXPECT_EQ(tree.CurrentEntry(), chain.size() - 1);
  EXPECT_EQ(tree.Selected(), tree.CurrentEntry());

  // The hidden directory and the file are left out; ignoring case, "alpha" sorts before "Beta".
  EXPECT_EQ(SubdirectoryNames(tree), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
  for (std::size_t i = chain.size(); i < tree.Entries().size(); ++i) {
    const auto& entry = tree.Entries()[i];
    EXPECT_EQ(entry.path, In(entry.name));
    EXPECT_EQ(entry.level, static_cast<int>(chain.size()));
  }
}

TEST_F(DirectoryListBoxTest, DirectoryWithoutSubdirectoriesShowsTheChainAlone) {
  ChangeTo(In("gamma"));
  TDirectoryListBox tree(TreeRow());
  EXPECT_EQ(tree.Entries().size(), ExpectedChain(In("gamma")).size());
  EXPECT_EQ(tree.Entries().back().picture, TFolderPicture::kCurrentFolder);
}

TEST_F(DirectoryListBoxTest, RootShowsItselfAloneFollowedByItsSubdirectories) {
  const std::string root = fs::path(root_).root_path().string();
  TDirectoryListBox tree(TreeRow());
  tree.SetDirectory(root);

  EXPECT_EQ(tree.Directory(), root);
  EXPECT_EQ(Current(), root);
  ASSERT_FALSE(tree.Entries().empty());
  const auto& first = tree.Entries().front();
  EXPECT_EQ(first.name, root);
  EXPECT_EQ(first.path, root);
  EXPECT_EQ(first.picture, TFolderPicture::kCurrentFolder);
  EXPECT_EQ(tree.CurrentEntry(), 0u);

  for (std::size_t i = 1; i < tree.Entries().size(); ++i) {
    const auto& entry = tree.Entries()[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.picture, TFolderPicture::kClosedFolder);
    EXPECT_EQ(entry.path, root + entry.name);
    EXPECT_TRUE(fs::is_directory(entry.path));
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
#ifndef _WIN32
    EXPECT_NE(entry.name.front(), '.');
#endif
    if (i > 1) {
      EXPECT_LT(platform::CompareText(tree.Entries()[i - 1].name, entry.name, platform::LetterCase::kIgnored),
                0);
    }
  }
}

TEST_F(DirectoryListBoxTest, NamesDifferingOnlyInCaseShowOnceTheFirstFound) {
  const std::string cases = MakeDir("cases");
  test::MakeDirectory(cases + test::Sep() + "Case");
  std::error_code error;
  if (!fs::create_directory(cases + test::Sep() + "case", error) || error) {
    GTEST_SKIP() << "the volume does not tell names apart by case";
  }
  std::string first_found;
  for (const auto& entry : fs::directory_iterator(cases)) {
    first_found = entry.path().filename().string();
    break;
  }
  ChangeTo(cases);
  TDirectoryListBox tree(TreeRow());
  EXPECT_EQ(SubdirectoryNames(tree), std::vector<std::string>{first_found});
}

TEST_F(DirectoryListBoxTest, EmptyTextAndTheSameDirectoryChangeNothing) {
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  test::MakeDirectory(In("late"));  // would show after a rebuild
  ChangeTo(elsewhere_);
  for (const std::string& text : {std::string(), root_}) {
    SCOPED_TRACE(text);
    tree.SetDirectory(text);
    EXPECT_EQ(tree.Directory(), root_);
    EXPECT_EQ(SubdirectoryNames(tree), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(rebuilds_, 0);
    EXPECT_EQ(Current(), elsewhere_);
  }
}

TEST_F(DirectoryListBoxTest, SettingATextGoesToTheDirectoryItNames) {
  const std::string s = test::Sep();
  const std::string beta = In("Beta");
  const struct {
    const char* name;
    std::string current;  // the process's current directory when the text is set
    std::string text;
    std::string directory;
  } cases[] = {
      {"relative name", root_, "Beta", beta},
      {"relative to the current directory, not the tree's", elsewhere_, "other", elsewhere_ + s + "other"},
      {"absolute path", root_, beta + s + "inner", beta + s + "inner"},
      {"parent", root_, "..", Dir()},
      {"trailing separator", elsewhere_, beta + s, beta},
      {"wildcard last part", elsewhere_, beta + s + "*.txt", beta},
      {"wildcard alone", beta, "*.*", beta},
      {"a file's path", elsewhere_, beta + s + "notes.txt", beta},
      {"a file's name", beta, "notes.txt", beta},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeTo(root_);
    TDirectoryListBox tree(TreeRow());
    changes_ = rebuilds_ = 0;
    Watch(tree);
    ChangeTo(c.current);

    tree.SetDirectory(c.text);

    EXPECT_EQ(tree.Directory(), c.directory);
    EXPECT_EQ(Current(), c.directory);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(rebuilds_, 1);
    // The event comes once the tree shows the new directory.
    EXPECT_EQ(seen_in_change_, c.directory);
    EXPECT_EQ(tree.Entries()[tree.CurrentEntry()].path, c.directory);
    EXPECT_EQ(tree.Selected(), tree.CurrentEntry());
    if (c.directory == beta) {
      EXPECT_EQ(subdirectories_in_change_, std::vector<std::string>{"inner"});
    }
  }
}

TEST_F(DirectoryListBoxTest, FailedChangeRaisesTheSystemsCodeAndChangesNothing) {
  const std::string s = test::Sep();
  const struct {
    const char* name;
    std::string text;
    bool missing;  // a missing directory reports 2 or 3
  } cases[] = {
      {"missing directory", In("missing"), true},
      {"missing parent", In("missing") + s + "deeper", true},
      {"relative missing name", "missing", true},
      {"through a file", In("file.txt") + s + "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeTo(root_);
    TDirectoryListBox tree(TreeRow());
    changes_ = rebuilds_ = 0;
    Watch(tree);
    tree.Select(tree.CurrentEntry() + 1);
    const auto before = Shown(tree);
    ChangeTo(elsewhere_);

    try {
      tree.SetDirectory(c.text);
      ADD_FAILURE() << "no failure raised";
    } catch (const EInOutError& failure) {
      if (c.missing) {
        EXPECT_TRUE(failure.IoCode == 2 || failure.IoCode == 3) << failure.IoCode;
      }
      EXPECT_EQ(failure.Message(), messages::IoErrorMessage(failure.IoCode));
    }
    EXPECT_EQ(Shown(tree), before);
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(rebuilds_, 0);
    // The walk towards the target went back to where it started.
    EXPECT_EQ(Current(), elsewhere_);
  }
}

TEST_F(DirectoryListBoxTest, OpeningEntries) {
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  const auto index_of = [&](const std::string& name) {
    for (std::size_t i = 0; i < tree.Entries().size(); ++i) {
      if (tree.Entries()[i].name == name) return i;
    }
    ADD_FAILURE() << name << " is not shown";
    return std::size_t{0};
  };

  // The current entry is the tree's own directory.
  tree.Open(tree.CurrentEntry());
  EXPECT_EQ(changes_, 0);

  tree.Open(index_of("Beta"));
  EXPECT_EQ(tree.Directory(), In("Beta"));
  EXPECT_EQ(changes_, 1);

  // The parent, through the chain.
  tree.Open(tree.CurrentEntry() - 1);
  EXPECT_EQ(tree.Directory(), root_);
  EXPECT_EQ(changes_, 2);

  // Enter opens the selected entry; a selection past the end is ignored.
  tree.Select(index_of("gamma"));
  tree.Select(tree.Entries().size());
  tree.OpenSelected();
  EXPECT_EQ(tree.Directory(), In("gamma"));
  EXPECT_EQ(Current(), In("gamma"));
  EXPECT_EQ(changes_, 3);
}

TEST_F(DirectoryListBoxTest, OpeningAnEntryThatIsGoneRaisesAndChangesNothing) {
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  fs::remove(In("gamma"));
  const auto before = Shown(tree);
  EXPECT_THROW(tree.Open(tree.Entries().size() - 1), EInOutError);
  EXPECT_EQ(Shown(tree), before);
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(Current(), root_);
}

#ifndef _WIN32
// Only POSIX systems allow "*" and "?" in a name; such a directory is entered like any other.
TEST_F(DirectoryListBoxTest, SubdirectoryWithAWildcardInItsNameIsEntered) {
  test::MakeDirectory(In("what?"));
  TDirectoryListBox tree(TreeRow());
  tree.Open(tree.Entries().size() - 1);
  EXPECT_EQ(tree.Directory(), In("what?"));
}
#endif

TEST_F(DirectoryListBoxTest, NamesOfACasePreservingVolumeAreDrawnAsTheyAre) {
  TDirectoryListBox tree(TreeRow());
  ASSERT_TRUE(tree.VolumeCase().case_preserving);
  EXPECT_FALSE(tree.DrawsLowerCase());
  EXPECT_EQ(tree.DisplayName(tree.Entries().size() - 2), "Beta");
}

TEST(DirectoryCaseRulesTest, SameDirectoryTextFollowsTheVolume) {
  const platform::VolumeCase sensitive{.case_sensitive = true, .case_preserving = true};
  const platform::VolumeCase insensitive{.case_sensitive = false, .case_preserving = true};
  EXPECT_TRUE(SameDirectoryText("/fa/Libs", "/fa/Libs", sensitive));
  EXPECT_FALSE(SameDirectoryText("/fa/Libs", "/fa/libs", sensitive));
  EXPECT_TRUE(SameDirectoryText("C:\\FA\\Libs", "c:\\fa\\LIBS", insensitive));
  EXPECT_FALSE(SameDirectoryText("C:\\FA\\Libs", "C:\\FA\\Lib", insensitive));
}

TEST(DirectoryCaseRulesTest, OnlyAVolumeThatNeitherPreservesNorDistinguishesCaseDrawsLowerCase) {
  EXPECT_TRUE(DrawsNamesInLowerCase({.case_sensitive = false, .case_preserving = false}));
  EXPECT_FALSE(DrawsNamesInLowerCase({.case_sensitive = false, .case_preserving = true}));
  EXPECT_FALSE(DrawsNamesInLowerCase({.case_sensitive = true, .case_preserving = false}));
  EXPECT_FALSE(DrawsNamesInLowerCase({.case_sensitive = true, .case_preserving = true}));
}

}  // namespace

namespace {

bool OnPosix() {
  return test::Sep() == "/";
}

// The switch of hidden folders: off at the start; on a POSIX system it shows the dot folders in
// every tree of the menu, keeps each tree's directory and selects its current entry again;
// Windows' hidden attribute always leaves the folder out.
TEST_F(DirectoryListBoxTest, TheMenuSwitchesHiddenFoldersInEveryTree) {
  TDirectoryListBox source(TreeRow());
  TDirectoryListBox fa(ControlRow(TControlId::kDirectoryListBox2));
  fa.SetDirectory(In("Beta"));
  source.Select(0);
  Watch(source);
  TDirectoryTreeMenu menu({&source, &fa});
  EXPECT_FALSE(source.ShowsHiddenFolders());
  EXPECT_EQ(SubdirectoryNames(source), (std::vector<std::string>{"alpha", "Beta", "gamma"}));

  const auto entries = menu.Switches();
  if (!OnPosix()) {
    EXPECT_TRUE(entries.empty());
    menu.SwitchHiddenFolders();
    EXPECT_EQ(SubdirectoryNames(source), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    return;
  }
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].caption, "Show Hidden Folders");
  EXPECT_EQ(entries[0].shortcut, "Ctrl+H");
  EXPECT_TRUE(entries[0].checkable);
  EXPECT_FALSE(entries[0].checked);

  entries[0].choose();
  EXPECT_TRUE(menu.Switches()[0].checked);
  EXPECT_TRUE(source.ShowsHiddenFolders());
  EXPECT_TRUE(fa.ShowsHiddenFolders());
  // ".hidden" sorts by the locale, which may pass over the dot; it is there, once.
  auto names = SubdirectoryNames(source);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".hidden"), 1);
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(source.Directory(), root_);
  EXPECT_EQ(fa.Directory(), In("Beta"));
  EXPECT_EQ(source.Selected(), source.CurrentEntry());
  EXPECT_EQ(rebuilds_, 1);
  EXPECT_EQ(changes_, 0);

  menu.SwitchHiddenFolders();
  EXPECT_FALSE(fa.ShowsHiddenFolders());
  EXPECT_EQ(SubdirectoryNames(source), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
  EXPECT_EQ(rebuilds_, 2);
}

std::vector<std::string> CaptionsOf(const std::vector<TMenuEntry>& entries) {
  std::vector<std::string> captions;
  for (const auto& entry : entries) captions.push_back((entry.begins_group ? "-- " : "") + entry.caption);
  return captions;
}

TEST(PlaceCaptionTest, EachKindReadsAsItsPlace) {
  using platform::PlaceKind;
  const struct {
    const char* directory;
    PlaceKind kind;
    const char* caption;
  } cases[] = {
      {"/home/anna", PlaceKind::kHome, "Home Folder (/home/anna)"},
      {"/media/anna/USB STICK", PlaceKind::kMount, "/media/anna/USB STICK"},
      {"C:\\", PlaceKind::kFixed, "C:\\ (fixed)"},
      {"E:\\", PlaceKind::kRemovable, "E:\\ (removable)"},
      {"Z:\\", PlaceKind::kNetwork, "Z:\\ (network)"},
      {"D:\\", PlaceKind::kCdRom, "D:\\ (CD)"},
      {"R:\\", PlaceKind::kRamDisk, "R:\\ (RAM disk)"},
      {"Q:\\", PlaceKind::kDrive, "Q:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceCaption({c.directory, c.kind}), c.caption) << c.caption;

  // The places of games by the name that tells them apart, never by the drive_c they all end in.
  const struct {
    PlaceKind kind;
    const char* name;
    const char* caption;
  } games[] = {
      {PlaceKind::kSteamLibrary, "/mnt/games/SteamLibrary", "Steam Library (/mnt/games/SteamLibrary)"},
      {PlaceKind::kProtonPrefix, "Half Moon", "Half Moon (Proton)"},
      {PlaceKind::kWinePrefix, "/home/anna/.wine", "Wine (/home/anna/.wine)"},
      {PlaceKind::kBottle, "Gaming", "Gaming (Bottles)"},
      {PlaceKind::kLutrisPrefix, "fa-gold", "fa-gold (Lutris)"},
      {PlaceKind::kHeroicPrefix, "Desert Run", "Desert Run (Heroic)"},
  };
  for (const auto& c : games) EXPECT_EQ(PlaceCaption({"/x/drive_c", c.kind, c.name}), c.caption) << c.caption;
}

// The places of games stand in their groups below the places to start from, each group under its
// heading, whatever order they came in; a heading cannot be chosen, a place sends the tree there.
TEST_F(DirectoryListBoxTest, TheMenuGroupsTheGamesPlacesUnderSteamAndWine) {
  using platform::PlaceKind;
  const std::string library = In("alpha");
  const std::string prefix = In("Beta");
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  TDirectoryTreeMenu menu({&tree}, [&] {
    return std::vector<platform::Place>{{prefix, PlaceKind::kProtonPrefix, "Half Moon"},
                                        {root_, PlaceKind::kHome},
                                        {library, PlaceKind::kSteamLibrary, "Library"},
                                        {prefix, PlaceKind::kBottle, "Gaming"}};
  });
  auto entries = menu.Entries(tree);
  std::vector<std::string> expected = {"Home Folder (" + root_ + ")", "-- Steam", "Steam Library (Library)",
                                       "-- Wine", "Half Moon (Proton)", "Gaming (Bottles)"};
  if (OnPosix()) expected.push_back("-- Show Hidden Folders");
  EXPECT_EQ(CaptionsOf(entries), expected);
  for (const std::size_t heading : {1u, 3u}) {
    EXPECT_TRUE(entries[heading].heading);
    EXPECT_FALSE(entries[heading].choose);
  }
  EXPECT_FALSE(entries[2].heading);
  entries[2].choose();
  EXPECT_EQ(tree.Directory(), library);
  entries[4].choose();
  EXPECT_EQ(tree.Directory(), prefix);
  EXPECT_EQ(changes_, 2);
}

// The Linux menu of a tree from a mount table given as input, whose home folder and stick are
// folders of the test: the places in the table's order without the system's own, the switch of
// hidden folders below a separator; choosing a place is the tree's own change of directory, and a
// place that is gone gives its failure and changes nothing.
TEST_F(DirectoryListBoxTest, TheMenuOfATreeSendsItToAPlaceOfTheMountTable) {
  if (!OnPosix()) GTEST_SKIP() << "a mount table is read on Linux only";
  const std::string home = In("alpha");
  const std::string stick = elsewhere_ + "/other";
  const std::string gone = elsewhere_ + "/gone";
  const std::string table =
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 " +
      stick +
      " vfat rw,nosuid 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "/dev/sdc1 " +
      gone + " ext4 rw 0 0\n";
  TDirectoryListBox source(TreeRow());
  TDirectoryListBox fa(ControlRow(TControlId::kDirectoryListBox2));
  Watch(source);
  TDirectoryTreeMenu menu({&source, &fa}, [&] { return platform::PlacesOfMountTable(home, table); });

  auto entries = menu.Entries(source);
  EXPECT_EQ(CaptionsOf(entries),
            (std::vector<std::string>{"Home Folder (" + home + ")", stick, gone, "-- Show Hidden Folders"}));
  entries[1].choose();
  EXPECT_EQ(source.Directory(), stick);
  EXPECT_EQ(fs::current_path().string(), stick);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(seen_in_change_, stick);
  EXPECT_EQ(fa.Directory(), root_) << "the other tree stays";

  const auto before = Shown(source);
  EXPECT_THROW(entries[2].choose(), EInOutError);
  EXPECT_EQ(Shown(source), before);
  EXPECT_EQ(fs::current_path().string(), stick);
  EXPECT_EQ(changes_, 1);

  // The menu of the other tree sends that tree.
  menu.Entries(fa)[0].choose();
  EXPECT_EQ(fa.Directory(), home);
  EXPECT_EQ(source.Directory(), stick);
  EXPECT_EQ(changes_, 1);
}

// On both systems: a place on the tree's own drive (every place, where there are no drives) is
// entered at the place's directory, and choosing the place the tree is on changes nothing.
TEST_F(DirectoryListBoxTest, APlaceOnTheTreesDriveIsEnteredAtItsDirectory) {
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  TDirectoryTreeMenu menu({&tree}, [&] {
    return std::vector<platform::Place>{{In("Beta"), platform::PlaceKind::kMount},
                                        {root_, platform::PlaceKind::kMount}};
  });
  auto entries = menu.Entries(tree);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_FALSE(entries[0].begins_group);
  entries[1].choose();
  EXPECT_EQ(changes_, 0);
  entries[0].choose();
  EXPECT_EQ(tree.Directory(), In("Beta"));
  EXPECT_EQ(changes_, 1);
}

// A drive that cannot be read (here: a letter that names no drive; on Linux a mount point that is
// gone) fails as the tree's change does, with the system's code, and changes nothing.
TEST_F(DirectoryListBoxTest, APlaceThatCannotBeEnteredFailsAndChangesNothing) {
  platform::Place place{elsewhere_ + test::Sep() + "gone", platform::PlaceKind::kMount};
  if (!OnPosix()) {
    const auto drives = platform::Places();
    for (char letter = 'Q'; letter > 'D'; --letter) {
      const std::string root = std::string{letter, ':', '\\'};
      if (std::none_of(drives.begin(), drives.end(),
                       [&](const auto& drive) { return drive.directory == root; })) {
        place = {root, platform::PlaceKind::kRemovable};
        break;
      }
    }
    ASSERT_EQ(place.kind, platform::PlaceKind::kRemovable) << "every letter is a drive";
  }
  TDirectoryListBox tree(TreeRow());
  Watch(tree);
  const auto before = Shown(tree);
  TDirectoryTreeMenu menu({&tree}, [&] { return std::vector<platform::Place>{place}; });
  try {
    menu.Entries(tree).front().choose();
    ADD_FAILURE() << place.directory << " was entered";
  } catch (const EInOutError& failure) {
    EXPECT_NE(failure.IoCode, 0);
  }
  EXPECT_EQ(Shown(tree), before);
  EXPECT_EQ(fs::current_path().string(), root_);
  EXPECT_EQ(changes_, 0);
}

// A directory inside a dot folder, as an FA directory in a Wine prefix is: its chain shows every
// part, the dot folder too, whether or not hidden folders are shown, and so does going there.
TEST_F(DirectoryListBoxTest, TheChainShowsADotFolderItPassesThrough) {
  const std::string inner = In(".hidden") + test::Sep() + "drive_c";
  test::MakeDirectory(inner);
  test::MakeDirectory(inner + test::Sep() + "FA");
  TDirectoryListBox tree(TreeRow());
  tree.SetDirectory(inner + test::Sep() + "FA");
  const auto chain = ExpectedChain(inner + test::Sep() + "FA");
  ASSERT_EQ(tree.Entries().size(), chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(tree.Entries()[i].name, chain[i].first);
  EXPECT_EQ(tree.Entries()[chain.size() - 3].name, ".hidden");
  tree.Open(chain.size() - 3);
  EXPECT_EQ(tree.Directory(), In(".hidden"));
  EXPECT_EQ(SubdirectoryNames(tree), std::vector<std::string>{"drive_c"});
}

}  // namespace
