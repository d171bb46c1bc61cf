// The Steam libraries found from Steam's own records, on both builds: each installation's library
// and every further one its libraryfolders.vdf lists, each once, a malformed record adding nothing.
// And the bounded search that keeps a hanging disk from holding up the menu.
#include "platform/game_places.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using platform::Place;
using platform::PlaceKind;

// A path as a record of Steam writes it: a backslash doubled.
std::string Escaped(const std::string& path) {
  std::string text;
  for (const char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

class SteamLibraryPlacesTest : public test::TempDirTest {
 protected:
  // A Steam installation or library: its steamapps with a common folder.
  std::string Library(const std::string& name) {
    const std::string folder = MakeDir(name);
    test::MakeDirectory(folder + test::Sep() + "steamapps");
    test::MakeDirectory(Common(folder));
    return folder;
  }
  static std::string Common(const std::string& library) {
    return library + test::Sep() + "steamapps" + test::Sep() + "common";
  }
  static void WriteLibraryFolders(const std::string& installation, const std::string& text) {
    test::WriteBytes(installation + test::Sep() + "steamapps" + test::Sep() + "libraryfolders.vdf", text);
  }
};

TEST_F(SteamLibraryPlacesTest, ListsEachInstallationsLibrariesOnceAndSkipsWhatIsGoneOrMalformed) {
  const std::string first = Library("Steam");
  const std::string second = Library("Steam2");
  const std::string games = Library("games");     // on another disk, listed in the record of today
  const std::string old_form = Library("older");  // listed as an older record lists a library
  WriteLibraryFolders(first,
                      "\"libraryfolders\"\n{\n"
                      "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(first) + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n"
                      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(games) + "\"\n\t}\n"
                      "\t\"2\"\n\t{\n\t\t\"path\"\t\t\"" + Escaped(PathOf("unplugged")) + "\"\n\t}\n"
                      "\t\"contentstatsid\"\t\t\"-1234\"\n}\n");
  // The second lists the first's other library again, in the older form.
  WriteLibraryFolders(second,
                      "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                      "\t\"1\"\t\t\"" + Escaped(games) + "\"\n\t\"2\"\t\t\"" + Escaped(old_form) + "\"\n}\n");
  EXPECT_EQ(platform::SteamLibraryPlaces({first, second}),
            (std::vector<Place>{{Common(first), PlaceKind::kSteamLibrary, first},
                                {Common(games), PlaceKind::kSteamLibrary, games},
                                {Common(second), PlaceKind::kSteamLibrary, second},
                                {Common(old_form), PlaceKind::kSteamLibrary, old_form}}));

  // A record cut short, or of another format, lists nothing but the installation's own library.
  for (const char* broken : {"\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"", "\x89PNG\r\n\x1a\n{{{", ""}) {
    WriteLibraryFolders(first, broken);
    EXPECT_EQ(platform::SteamLibraryPlaces({first}),
              (std::vector<Place>{{Common(first), PlaceKind::kSteamLibrary, first}}));
  }
  // An installation that is gone, or one without games yet, lists nothing and fails nothing.
  EXPECT_EQ(platform::SteamLibraryPlaces({PathOf("gone"), MakeDir("empty")}), std::vector<Place>{});
}

// --- The bounded search ---------------------------------------------------------------------------

// A search that waits until the test lets it go, as one on a disk that hangs.
struct HeldSearch {
  std::mutex mutex;
  std::condition_variable released_signal;
  bool released = false;
  std::atomic<int> started{0};

  std::vector<Place> operator()() {
    ++started;
    std::unique_lock lock(mutex);
    released_signal.wait(lock, [&] { return released; });
    return {{"/mnt/slow", PlaceKind::kMount}};
  }
  void Release() {
    const std::lock_guard lock(mutex);
    released = true;
    released_signal.notify_all();
  }
};

TEST(BoundedPlaceSearchTest, AnswersWithoutTheSearchThatHangsAndStartsNoSecondMeanwhile) {
  auto held = std::make_shared<HeldSearch>();
  const platform::BoundedPlaceSearch search([held] { return (*held)(); }, std::chrono::milliseconds(50));
  EXPECT_EQ(search(), std::vector<Place>{});
  EXPECT_EQ(search(), std::vector<Place>{});
  EXPECT_EQ(held->started, 1);
  held->Release();
  // The search still running is waited for again, and its places are the answer once it is done.
  std::vector<Place> found;
  for (int i = 0; i < 200 && found.empty(); ++i) found = search();
  EXPECT_EQ(found, (std::vector<Place>{{"/mnt/slow", PlaceKind::kMount}}));
  EXPECT_EQ(held->started, 1);
  // The next call searches afresh, so that a library added meanwhile is found. On a busy machine
  // the new search may not even have started within the bound; the calls after wait for it.
  found.clear();
  for (int i = 0; i < 200 && found.empty(); ++i) found = search();
  EXPECT_EQ(found, (std::vector<Place>{{"/mnt/slow", PlaceKind::kMount}}));
  EXPECT_EQ(held->started, 2);
}

TEST(BoundedPlaceSearchTest, ASearchThatFailsFindsNothing) {
  const platform::BoundedPlaceSearch search([]() -> std::vector<Place> { throw std::runtime_error("gone"); },
                                            std::chrono::seconds(60));
  EXPECT_EQ(search(), std::vector<Place>{});
}

}  // namespace
