// Where a Linux user's games lie: a home with the native and the Flatpak Steam, a library on
// another disk, Proton's prefixes and those of Wine, Bottles, Lutris and Heroic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/game_places.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Place;
using platform::PlaceKind;

class LinuxGamePlacesTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    home_ = MakeDir("home");
  }

  // Makes every folder of a path below the fixture.
  std::string Folder(const std::string& path) {
    std::string at = Dir();
    std::size_t begin = 0;
    while (begin < path.size()) {
      const std::size_t end = std::min(path.find('/', begin), path.size());
      at += "/" + path.substr(begin, end - begin);
      if (!test::IsDirectory(at)) test::MakeDirectory(at);
      begin = end + 1;
    }
    return at;
  }
  std::string Home(const std::string& path) { return Folder("home/" + path); }
  void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
  }

  std::string home_;
};

TEST_F(LinuxGamePlacesTest, FindsEveryLibraryAndPrefixOnceWithTheNamesAPlayerKnows) {
  // The native Steam, reached by its link in ~/.steam too, with a game under Proton, a prefix whose
  // game has no record, and a record that names no game.
  const std::string steam = Home(".local/share/Steam");
  Home(".local/share/Steam/steamapps/common/Half Moon");
  Home(".steam");
  Link(steam, home_ + "/.steam/steam");
  const std::string half_moon = Home(".local/share/Steam/steamapps/compatdata/70/pfx/drive_c");
  const std::string unnamed = Home(".local/share/Steam/steamapps/compatdata/80/pfx/drive_c");
  Home(".local/share/Steam/steamapps/compatdata/0");  // Steam's own, without a prefix
  test::WriteBytes(steam + "/steamapps/appmanifest_70.acf",
                   "\"AppState\"\n{\n\t\"appid\"\t\t\"70\"\n\t\"name\"\t\t\"Half Moon\"\n}\n");
  test::WriteBytes(steam + "/steamapps/appmanifest_80.acf", "\"AppState\"\n{\n\t\"name\"");
  // A library on another disk, with a game of its own under Proton.
  const std::string other_disk = Folder("mnt/games/SteamLibrary");
  Folder("mnt/games/SteamLibrary/steamapps/common");
  const std::string far_away = Folder("mnt/games/SteamLibrary/steamapps/compatdata/90/pfx/drive_c");
  test::WriteBytes(other_disk + "/steamapps/appmanifest_90.acf", "AppState { name \"Far Away\" }");
  test::WriteBytes(steam + "/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam + "\"\n\t}\n"
                   "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + other_disk + "\"\n\t}\n}\n");
  // The Flatpak's Steam, whose record is malformed: its own library alone.
  const std::string flatpak = Home(".var/app/com.valvesoftware.Steam/.local/share/Steam");
  Home(".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common");
  test::WriteBytes(flatpak + "/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"1\" { \"path\" ");
  // Wine's prefix, $WINEPREFIX, bottles, and the games of Lutris and Heroic.
  const std::string wine = Home(".wine/drive_c");
  const std::string wine_prefix = Folder("prefixes/fa");
  Folder("prefixes/fa/drive_c");
  const std::string bottle = Home(".local/share/bottles/bottles/Gaming/drive_c");
  const std::string flatpak_bottle = Home(".var/app/com.usebottles.bottles/data/bottles/bottles/Old/drive_c");
  Home(".local/share/bottles/bottles/broken");  // no drive_c: no prefix
  const std::string lutris = Home("Games/fa-gold/drive_c");
  Home("Games/not-a-prefix");
  const std::string heroic = Home("Games/Heroic/Prefixes/Desert Run/drive_c");
  const std::string heroic_default = Home("Games/Heroic/Prefixes/default/Sky Fleet/drive_c");

  const auto places = platform::LinuxGamePlaces({home_, wine_prefix});
  EXPECT_EQ(places,
            (std::vector<Place>{
                {steam + "/steamapps/common", PlaceKind::kSteamLibrary, steam},
                {other_disk + "/steamapps/common", PlaceKind::kSteamLibrary, other_disk},
                {flatpak + "/steamapps/common", PlaceKind::kSteamLibrary, flatpak},
                {half_moon, PlaceKind::kProtonPrefix, "Half Moon"},
                {unnamed, PlaceKind::kProtonPrefix, "Steam App 80"},
                {far_away, PlaceKind::kProtonPrefix, "Far Away"},
                {wine, PlaceKind::kWinePrefix, home_ + "/.wine"},
                {wine_prefix + "/drive_c", PlaceKind::kWinePrefix, wine_prefix},
                {bottle, PlaceKind::kBottle, "Gaming"},
                {flatpak_bottle, PlaceKind::kBottle, "Old"},
                {heroic, PlaceKind::kHeroicPrefix, "Desert Run"},
                {heroic_default, PlaceKind::kHeroicPrefix, "Sky Fleet"},
                {lutris, PlaceKind::kLutrisPrefix, "fa-gold"},
            }));
}

TEST_F(LinuxGamePlacesTest, APrefixReachedTwiceIsListedOnceAndAnEmptyHomeListsNothing) {
  Home(".wine/drive_c");
  // $WINEPREFIX naming ~/.wine through a link.
  Link(home_ + "/.wine", PathOf("wine-link"));
  EXPECT_EQ(platform::LinuxGamePlaces({home_, PathOf("wine-link")}),
            (std::vector<Place>{{home_ + "/.wine/drive_c", PlaceKind::kWinePrefix, home_ + "/.wine"}}));
  EXPECT_EQ(platform::LinuxGamePlaces({MakeDir("bare"), PathOf("missing")}), std::vector<Place>{});
  EXPECT_EQ(platform::LinuxGamePlaces({}), std::vector<Place>{});
}

// A record that cannot be read (a folder where the file belongs) lists nothing and fails nothing.
TEST_F(LinuxGamePlacesTest, ARecordThatCannotBeReadAddsNothing) {
  const std::string steam = Home(".local/share/Steam");
  Home(".local/share/Steam/steamapps/common");
  Home(".local/share/Steam/steamapps/libraryfolders.vdf");
  Home(".local/share/Steam/steamapps/appmanifest_70.acf");
  const std::string prefix = Home(".local/share/Steam/steamapps/compatdata/70/pfx/drive_c");
  EXPECT_EQ(platform::LinuxGamePlaces({home_, ""}),
            (std::vector<Place>{{steam + "/steamapps/common", PlaceKind::kSteamLibrary, steam},
                                {prefix, PlaceKind::kProtonPrefix, "Steam App 70"}}));
}

}  // namespace
