// The source list's switch of subfolders, through the window's handlers on real directories.
#include "ui/source_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/window_switches.h"
#include "tests/support/lib_folders.h"
#include "tests/ui/ui_test_support.h"
#include "ui/project1.h"

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(SubfoldersLeftOutTextTest, SaysHowManyFoldersWereLeftOut) {
  const struct {
    std::size_t folders;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "1 subfolder left out; switch on Include Subfolders to install them"},
      {2, "2 subfolders left out; switch on Include Subfolders to install them"},
      {10000, "10000 subfolders left out; switch on Include Subfolders to install them"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubfoldersLeftOutText(c.folders), c.text) << c.folders;
}

// A start directory with an FA directory and a lib laid out as players make them: a file at the
// top, two folders, one of them two levels deep, and a file in FA's own folder of the same name.
class SourceListTest : public test::CurrentDirectoryTest {
 protected:
  void SetUp() override {
    test::CurrentDirectoryTest::SetUp();
    start_ = MakeDir("start");
    const test::LibFolders folders(Dir());
    fa_ = folders.Fa();
    libs_ = folders.Libs();
    tree_ = MakeDir("libs" + test::Sep() + "tree");
    test::WriteBytes(tree_ + test::Sep() + "top.txt", "top");
    test::MakeDirectory(tree_ + test::Sep() + "maps");
    test::WriteBytes(tree_ + test::Sep() + Rel("maps/m1.map"), "m1");
    test::MakeDirectory(tree_ + test::Sep() + "textures");
    test::MakeDirectory(tree_ + test::Sep() + Rel("textures/hd"));
    test::WriteBytes(tree_ + test::Sep() + Rel("textures/hd/t.dds"), "t");
    test::MakeDirectory(fa_ + test::Sep() + "maps");
    test::WriteBytes(fa_ + test::Sep() + Rel("maps/m1.map"), "FA's own");
    ChangeTo(start_);
    Start();
  }

  void TearDown() override {
    program_.reset();
    test::CurrentDirectoryTest::TearDown();
  }

  // A run of the program in the start directory, as the next one after the last.
  void Start() {
    program_.reset();
    ChangeTo(start_);
    program_ = std::make_unique<TProgram>(host_, Dir() + test::Sep() + "Dorvane.exe");
  }

  // A path written with "/" in the system's separators.
  static std::string Rel(std::string path) {
    std::replace(path.begin(), path.end(), '/', test::Sep()[0]);
    return path;
  }

  TForm1& Form() { return program_->Form1(); }
  std::string Fa(const std::string& relative) const { return fa_ + test::Sep() + Rel(relative); }
  std::string SwitchesFile() const { return start_ + test::Sep() + "dorvane-window.ini"; }

  void OpenSourceFolder(const std::string& folder) {
    program_->Dispatch([&] { Form().DirectoryListBox1.SetDirectory(libs_); });
    const auto& entries = Form().DirectoryListBox1.Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const TDirectoryEntry& e) { return e.name == folder; });
    ASSERT_NE(found, entries.end()) << folder;
    const auto index = static_cast<std::size_t>(found - entries.begin());
    program_->Dispatch([&] { Form().DirectoryListBox1.Open(index); });
  }

  // The switch's entry of a menu; fails the test when the menu lacks it.
  static const TMenuEntry* SwitchIn(const std::vector<TMenuEntry>& entries) {
    const auto found = std::find_if(entries.begin(), entries.end(), [](const TMenuEntry& e) {
      return e.caption == kIncludeSubfoldersCaption;
    });
    return found == entries.end() ? nullptr : &*found;
  }

  // The user chooses "Include Subfolders" in the list's menu.
  void Switch() {
    const auto entries = Form().ListMenu();
    const TMenuEntry* entry = SwitchIn(entries);
    ASSERT_NE(entry, nullptr);
    program_->Dispatch(entry->choose);
  }

  void Press(TButton& button) {
    program_->Dispatch([&] { button.Click(); });
  }

  Lines Listed() {
    Lines lines;
    for (std::size_t i = 0; i < Form().ListBox1.Count(); ++i) lines.push_back(Form().ListBox1.Line(i));
    return lines;
  }

  std::string start_;
  std::string fa_;
  std::string libs_;
  std::string tree_;
  test::FakeHost host_;
  std::unique_ptr<TProgram> program_;
};

TEST_F(SourceListTest, OffTheListIsFlatAndItsTooltipSaysWhatWasLeftOut) {
  EXPECT_FALSE(Form().SourceList.IncludesSubfolders());
  OpenSourceFolder("tree");
  EXPECT_EQ(Listed(), Lines{tree_ + test::Sep() + "top.txt"});
  EXPECT_EQ(Form().SourceList.ToolTip(),
            "2 subfolders left out; switch on Include Subfolders to install them");

  // A lib without subfolders has no note, and the flat install is the one of old.
  OpenSourceFolder("desert");
  EXPECT_EQ(Form().SourceList.ToolTip(), "");
  program_->Dispatch([&] { Form().DirectoryListBox2.SetDirectory(fa_); });
  Press(Form().Button5);
  EXPECT_TRUE(host_.error_boxes.empty());
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "a");
  EXPECT_FALSE(test::Exists(SwitchesFile()));
}

TEST_F(SourceListTest, OnTheListShowsTheTreeAndTheButtonsInstallItInItsPlaces) {
  OpenSourceFolder("tree");
  Switch();
  ASSERT_TRUE(host_.error_boxes.empty());
  EXPECT_TRUE(Form().SourceList.IncludesSubfolders());
  // Listed again at once: a folder's files first, then its folders in the trees' order.
  EXPECT_EQ(Listed(), (Lines{"top.txt", Rel("maps/m1.map"), Rel("textures/hd/t.dds")}));
  EXPECT_EQ(Form().SourceList.ToolTip(), "");

  program_->Dispatch([&] { Form().DirectoryListBox2.SetDirectory(fa_); });
  Press(Form().Button5);
  ASSERT_TRUE(host_.error_boxes.empty());
  EXPECT_EQ(test::ReadBytes(Fa("top.txt")), "top");
  EXPECT_EQ(test::ReadBytes(Fa("maps/m1.map")), "m1");
  EXPECT_EQ(test::ReadBytes(Fa("textures/hd/t.dds")), "t");

  // "change to new lib" to a flat lib: the tree goes, FA's original comes back.
  Switch();
  OpenSourceFolder("forest");
  Press(Form().Button2);
  ASSERT_TRUE(host_.error_boxes.empty());
  EXPECT_EQ(test::ReadBytes(Fa("c.dll")), "c");
  EXPECT_FALSE(test::Exists(Fa("top.txt")));
  EXPECT_FALSE(test::Exists(Fa("textures")));
  EXPECT_EQ(test::ReadBytes(Fa("maps/m1.map")), "FA's own");

  // And back to the tree by a change, then everything uninstalled.
  Switch();
  OpenSourceFolder("tree");
  Press(Form().Button2);
  ASSERT_TRUE(host_.error_boxes.empty());
  EXPECT_FALSE(test::Exists(Fa("c.dll")));
  EXPECT_EQ(test::ReadBytes(Fa("textures/hd/t.dds")), "t");
  Press(Form().Button4);
  ASSERT_TRUE(host_.error_boxes.empty());
  EXPECT_FALSE(test::Exists(Fa("top.txt")));
  EXPECT_FALSE(test::Exists(Fa("textures")));
  EXPECT_EQ(test::ReadBytes(Fa("maps/m1.map")), "FA's own");
}

TEST_F(SourceListTest, TheSwitchStandsInTheSourceTreesMenuAndTheListsButNotInTheFaTrees) {
  const auto source = Form().TreeMenu.Entries(Form().DirectoryListBox1);
  const auto fa = Form().TreeMenu.Entries(Form().DirectoryListBox2);
  const auto list = Form().ListMenu();
  for (const auto* entries : {&source, &list}) {
    const TMenuEntry* entry = SwitchIn(*entries);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->checkable);
    EXPECT_FALSE(entry->checked);
    // The first of the switches, "Show Hidden Folders" (where there is one) right after it.
    const auto shared = Form().TreeMenu.Switches();
    ASSERT_GT(entries->size(), shared.size());
    EXPECT_EQ(&(*entries)[entries->size() - shared.size() - 1], entry);
    for (std::size_t i = 0; i < shared.size(); ++i)
      EXPECT_EQ((*entries)[entries->size() - shared.size() + i].caption, shared[i].caption);
  }
  // In the tree's menu a separator stands between the places and the switches.
  EXPECT_TRUE(SwitchIn(source)->begins_group);
  EXPECT_EQ(SwitchIn(fa), nullptr);

  Switch();
  EXPECT_TRUE(SwitchIn(Form().TreeMenu.Entries(Form().DirectoryListBox1))->checked);
  EXPECT_TRUE(SwitchIn(Form().ListMenu())->checked);
  // Nothing listed yet: the list stays empty until a folder is opened.
  EXPECT_EQ(Form().ListBox1.Count(), 0u);
}

TEST_F(SourceListTest, TheSwitchIsRememberedBesideTheSettingsWhichKeepTheirOneLine) {
  program_->Dispatch([&] { Form().FormActivate(&Form()); });
  Switch();
  EXPECT_EQ(test::ReadBytes(SwitchesFile()), "IncludeSubfolders=1\r\n");
  program_->Dispatch([&] { Form().DirectoryListBox2.SetDirectory(fa_); });
  Press(Form().Button3);
  EXPECT_EQ(test::ReadBytes(start_ + test::Sep() + "dorvane.ini"), fa_ + "\r\n");

  Start();
  EXPECT_TRUE(Form().SourceList.IncludesSubfolders());
  EXPECT_EQ(Form().ListBox1.Count(), 0u);
  OpenSourceFolder("tree");
  EXPECT_EQ(Listed().size(), 3u);

  Switch();
  EXPECT_EQ(test::ReadBytes(SwitchesFile()), "IncludeSubfolders=0\r\n");
  Start();
  EXPECT_FALSE(Form().SourceList.IncludesSubfolders());

  // A damaged file leaves the switch off and stops nothing.
  test::WriteBytes(SwitchesFile(), "\0\xff garbage\nIncludeSubfolders=maybe\n"s);
  Start();
  EXPECT_FALSE(Form().SourceList.IncludesSubfolders());
  OpenSourceFolder("tree");
  EXPECT_EQ(Listed().size(), 1u);
  EXPECT_TRUE(host_.error_boxes.empty());
}

// The switches file cannot be written (a folder stands in its place): the error box says so,
// and the switch and the list follow the user's choice for this run all the same.
TEST_F(SourceListTest, ASwitchThatCannotBeRememberedStillHoldsAndTheFailureIsShown) {
  test::MakeDirectory(SwitchesFile());
  OpenSourceFolder("tree");
  Switch();
  EXPECT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_TRUE(Form().SourceList.IncludesSubfolders());
  EXPECT_EQ(Listed().size(), 3u);
  EXPECT_TRUE(fs::is_directory(SwitchesFile()));
}

}  // namespace
