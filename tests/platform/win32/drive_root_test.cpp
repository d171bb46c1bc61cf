// A real drive root ("R:\" under Wine): the paths that the store and the settings form there hold
// a doubled backslash ("R:\\dorvane.dat"), which Windows takes like one, while the listing and the
// current directory keep the root's single one.
#include <string>
#include <vector>

#include "platform/current_directory.h"
#include "settings/settings.h"
#include "source/source_listing.h"
#include "store/lib_store.h"
#include "store/manifest.h"
#include "tests/support/scratch_drive.h"

namespace {

class DriveRootTest : public test::ScratchDriveTest {};

// Puts the current directory back however the test ends, so that the root can be emptied.
class CurrentDirectoryScope {
 public:
  CurrentDirectoryScope() : saved_(*platform::CurrentDirectory()) {}
  ~CurrentDirectoryScope() { (void)platform::ChangeDirectory(saved_); }

 private:
  std::string saved_;
};

TEST_F(DriveRootTest, InstallAndUninstallRecordAndUseTheDoubledBackslash) {
  const std::string doubled = Root() + "\\a.dll";
  ASSERT_EQ(doubled.substr(1), ":\\\\a.dll");
  ASSERT_EQ(ManifestPath(Root()), Root() + "\\dorvane.dat");

  TLibStore store;
  store.AddLib(Root(), {Write("a.dll", "bytes")});
  EXPECT_EQ(store.Manifest().Slot(1), doubled);
  EXPECT_EQ(test::ReadBytes(Root() + "dorvane.dat"), doubled + "\r\n");
  EXPECT_EQ(test::ReadBytes(Root() + "a.dll"), "bytes");

  store.UninstallLibs(Root());
  EXPECT_FALSE(test::Exists(Root() + "a.dll"));
  EXPECT_EQ(test::ReadBytes(Root() + "dorvane.dat"), "");
}

TEST_F(DriveRootTest, ListingARootJoinsBehindItsOwnBackslash) {
  test::WriteBytes(Root() + "a.dll", "a");
  test::MakeDirectory(Root() + "sub");
  TStringVector list;
  ListSourceFiles(Root(), list);
  EXPECT_EQ(list.Lines(), std::vector<std::string>{Root() + "a.dll"});
}

TEST_F(DriveRootTest, CurrentDirectoryEndsInABackslashOnlyAtTheRoot) {
  test::MakeDirectory(Root() + "Sub");
  CurrentDirectoryScope restore;
  ASSERT_TRUE(platform::ChangeDirectory(Root()).ok());
  EXPECT_EQ(*platform::CurrentDirectory(), Root());
  ASSERT_TRUE(platform::ChangeDirectory(Root() + "Sub\\").ok());
  EXPECT_EQ(*platform::CurrentDirectory(), Root() + "Sub");
}

TEST_F(DriveRootTest, SettingsOfARootStartDirectoryUseTheDoubledBackslash) {
  CurrentDirectoryScope restore;
  ASSERT_TRUE(platform::ChangeDirectory(Root()).ok());
  TSettings settings;
  std::vector<std::string> remembered;
  settings.LoadSettings([&](const std::string& directory) { remembered.push_back(directory); });
  EXPECT_EQ(settings.StartDirectory(), Root());
  EXPECT_EQ(SettingsPath(Root()), Root() + "\\dorvane.ini");
  EXPECT_TRUE(remembered.empty());
  EXPECT_EQ(test::ReadBytes(Root() + "dorvane.ini"), "");

  settings.SaveSettings(Dir());
  EXPECT_EQ(test::ReadBytes(Root() + "dorvane.ini"), Dir() + "\r\n");
  settings.LoadSettings([&](const std::string& directory) { remembered.push_back(directory); });
  EXPECT_EQ(remembered, std::vector<std::string>{Dir()});
}

}  // namespace
