// The main window's handlers on real directories, with a fake view.
#include "ui/unit1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_text.h"
#include "platform/volume.h"
#include "store/fa_paths.h"
#include "store/messages.h"
#include "tests/support/held_file.h"
#include "tests/support/lib_folders.h"
#include "tests/ui/ui_test_support.h"
#include "ui/project1.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class Form1Test : public test::CurrentDirectoryTest {
 protected:
  void SetUp() override {
    test::CurrentDirectoryTest::SetUp();
    start_ = MakeDir("start");
    const test::LibFolders folders(Dir());
    fa_ = folders.Fa();
    libs_ = folders.Libs();
    ChangeTo(start_);
    program_ = std::make_unique<TProgram>(host_, Dir() + test::Sep() + "Dorvane.exe");
  }

  void TearDown() override {
    program_.reset();
    test::CurrentDirectoryTest::TearDown();
  }

  TForm1& Form() { return program_->Form1(); }

  std::string Lib(const std::string& folder, const std::string& file = {}) const {
    return libs_ + test::Sep() + folder + (file.empty() ? "" : test::Sep() + file);
  }
  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }

  // The user opens the entry of that name, as a view forwards it.
  void OpenEntry(TDirectoryListBox& tree, const std::string& name) {
    const auto& entries = tree.Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const TDirectoryEntry& e) { return e.name == name; });
    ASSERT_NE(found, entries.end()) << name << " is not shown";
    const auto index = static_cast<std::size_t>(found - entries.begin());
    program_->Dispatch([&] { tree.Open(index); });
  }

  // The tree set from outside, and then the folder opened in it.
  void OpenSourceFolder(const std::string& folder) {
    program_->Dispatch([&] { Form().DirectoryListBox1.SetDirectory(libs_); });
    OpenEntry(Form().DirectoryListBox1, folder);
  }

  void Press(TButton& button) {
    program_->Dispatch([&] { button.Click(); });
  }

  Lines ListedSorted() {
    Lines lines;
    for (std::size_t i = 0; i < Form().ListBox1.Count(); ++i) lines.push_back(Form().ListBox1.Line(i));
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::string start_;
  std::string fa_;
  std::string libs_;
  test::FakeHost host_;
  std::unique_ptr<TProgram> program_;
};

TEST_F(Form1Test, ControlsStandInTheOrderOfTheTable) {
  const auto controls = Form().Controls();
  for (std::size_t i = 0; i < kControls.size(); ++i) EXPECT_EQ(controls[i]->Name(), kControls[i].name);
  EXPECT_STREQ(Form().Button5.Caption(), "add lib");
  EXPECT_STREQ(Form().Label2.Caption(), "Available Libs:");
  EXPECT_STREQ(Form().Caption(), "Zanth's Dorvane beta1");
}

TEST_F(Form1Test, BothTreesStartOnTheStartDirectoryAndTheListEmpty) {
  EXPECT_EQ(Form().DirectoryListBox1.Directory(), start_);
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), start_);
  EXPECT_EQ(Form().ListBox1.Count(), 0u);
}

TEST_F(Form1Test, OpeningAFolderInTheSourceTreeListsItsFilesAnew) {
  OpenSourceFolder("desert");
  EXPECT_EQ(ListedSorted(), (Lines{Lib("desert", "a.dll"), Lib("desert", "b.txt")}));

  // Back up to the parent, which holds no file, and into the other folder.
  Form().DirectoryListBox1.SetDirectory(libs_);
  EXPECT_EQ(ListedSorted(), Lines{});
  OpenEntry(Form().DirectoryListBox1, "forest");
  EXPECT_EQ(ListedSorted(), Lines{Lib("forest", "c.dll")});
  EXPECT_TRUE(host_.error_boxes.empty());
}

TEST_F(Form1Test, OpeningTheCurrentEntryDoesNotListAgain) {
  OpenSourceFolder("desert");
  test::WriteBytes(Lib("desert", "new.dll"), "n");
  auto& tree = Form().DirectoryListBox1;
  program_->Dispatch([&] { tree.Open(tree.CurrentEntry()); });
  EXPECT_EQ(Form().ListBox1.Count(), 2u);

  program_->Dispatch([&] { tree.Open(tree.CurrentEntry() - 1); });
  OpenEntry(tree, "desert");
  EXPECT_EQ(Form().ListBox1.Count(), 3u);
}

TEST_F(Form1Test, OpeningAnEntryInTheFaTreeLeavesTheListAlone) {
  OpenSourceFolder("desert");
  const Lines listed = ListedSorted();
  Form().DirectoryListBox2.SetDirectory(Dir());
  OpenEntry(Form().DirectoryListBox2, "fa");
  EXPECT_EQ(Form().DirectoryListBox2.Directory(), fa_);
  EXPECT_EQ(Current(), fa_);
  EXPECT_EQ(ListedSorted(), listed);
}

TEST_F(Form1Test, AddLibRightAfterStartInstallsAnEmptyList) {
  Press(Form().Button5);
  EXPECT_TRUE(host_.error_boxes.empty());
  // The FA directory is the start directory; the manifest is written there, empty, and nothing
  // else arrives.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(start_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"dorvane.dat"});
  EXPECT_EQ(test::ReadBytes(start_ + test::Sep() + "dorvane.dat"), "");
}

TEST_F(Form1Test, ChangeToNewLibUninstallsThenInstallsWhatTheControlsShow) {
  Form().DirectoryListBox2.SetDirectory(fa_);
  OpenSourceFolder("desert");
  Press(Form().Button5);
  ASSERT_TRUE(test::Exists(Fa("a.dll")));
  ASSERT_TRUE(test::Exists(Fa("b.txt")));

  OpenSourceFolder("forest");
  Press(Form().Button2);

  EXPECT_TRUE(host_.error_boxes.empty());
  EXPECT_FALSE(test::Exists(Fa("a.dll")));
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_EQ(test::ReadBytes(Fa("c.dll")), "c");
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), Fa("c.dll") + "\r\n");
}

// Two files of a lib whose names differ only in letter case are one file where case does not count:
// the install runs through and the window then tells which file met which, with the information
// icon. Where case counts, the install refuses the later file for that reason, a failure.
TEST_F(Form1Test, ALibWithNamesDifferingOnlyInCaseIsTold) {
  test::MakeDirectory(Lib("twins"));
  test::WriteBytes(Lib("twins", "Data.txt"), "upper");
  test::WriteBytes(Lib("twins", "data.TXT"), "lower");
  Form().DirectoryListBox2.SetDirectory(fa_);
  OpenSourceFolder("twins");
  // A lib folder on a volume where case counts (a Linux share) holds both; Windows' own makes one.
  if (Form().ListBox1.Count() == 1) GTEST_SKIP() << "the lib folder holds one of the two names only";
  ASSERT_EQ(Form().ListBox1.Count(), 2u);
  // The notice names the lib's file, the failure its place in FA: both end in its name.
  const std::string later = BareName(Form().ListBox1.Line(1));
  const std::string earlier = BareName(Form().ListBox1.Line(0));
  Press(Form().Button5);
  ASSERT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_NE(host_.error_boxes[0].text.find(later + platform::SystemTextOf(": unterscheidet sich von ") + earlier +
                                           platform::SystemTextOf(" derselben Lib nur in Groß- und Kleinschreibung")),
            std::string::npos)
      << host_.error_boxes[0].text;
  const auto volume = platform::VolumeCaseOf(fa_);
  ASSERT_TRUE(volume);
  EXPECT_EQ(host_.error_boxes[0].notice, !volume->case_sensitive);
}

TEST_F(Form1Test, UninstallLibsTakesTheFaDirectoryTheTreeShowsNow) {
  Form().DirectoryListBox2.SetDirectory(fa_);
  OpenSourceFolder("desert");
  Press(Form().Button5);
  Form().DirectoryListBox2.SetDirectory(start_);
  Press(Form().Button4);
  // The start directory's manifest was emptied; the FA directory's files stay.
  EXPECT_EQ(test::ReadBytes(start_ + test::Sep() + "dorvane.dat"), "");
  EXPECT_TRUE(test::Exists(Fa("a.dll")));
}

TEST_F(Form1Test, AFailingHandlerIsShownOnceAndTheNextEventIsHandled) {
  Form().DirectoryListBox2.SetDirectory(fa_);
  ChangeTo(start_);
  fs::remove(fa_);

  Press(Form().Button4);
  ASSERT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_EQ(host_.error_boxes[0].caption, "Dorvane");
  EXPECT_EQ(host_.error_boxes[0].text, platform::SystemTextOf("Ungültiger Dateiname."));

  test::MakeDirectory(fa_);
  Press(Form().Button4);
  EXPECT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_EQ(test::ReadBytes(Fa("dorvane.dat")), "");
}

TEST_F(Form1Test, AListThatCanTakeNoFurtherLineKeepsWhatItTookAndTheFailureIsShown) {
  Form().ListBox1.SetLineLimit(1);
  OpenSourceFolder("desert");
  EXPECT_EQ(Form().DirectoryListBox1.Directory(), Lib("desert"));
  EXPECT_EQ(Form().ListBox1.Count(), 1u);
  ASSERT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_EQ(host_.error_boxes[0].text, platform::SystemTextOf("Zeile kann nicht eingefügt werden."));
}

// FA runs and holds a file the lib would replace: the window shows the refusal in its error box,
// and nothing in the FA directory changed, no manifest made.
TEST_F(Form1Test, AnInstallRefusedBeforeItsFirstChangeShowsWhyInTheErrorBox) {
  test::WriteBytes(Fa("a.dll"), "FA's own");
  Form().DirectoryListBox2.SetDirectory(fa_);
  OpenSourceFolder("desert");
  test::HeldFile held(test::HeldFile::Mode::kRead, Fa("a.dll"));
  ASSERT_TRUE(held.Holding());
  Press(Form().Button5);
  ASSERT_EQ(host_.error_boxes.size(), 1u);
  EXPECT_EQ(host_.error_boxes[0].text, messages::Format(messages::kTargetInUse, {Fa("a.dll")}));
  EXPECT_EQ(test::ReadBytes(Fa("a.dll")), "FA's own");
  EXPECT_FALSE(test::Exists(Fa("b.txt")));
  EXPECT_FALSE(test::Exists(Fa("dorvane.dat")));
}

}  // namespace
