#include "platform/game_places.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/key_values.h"
#include "platform/path_style.h"
#include "platform/real_path.h"

namespace platform {

namespace {

// Steam's records are a few kilobytes; a file far larger is none of them.
constexpr std::size_t kLargestRecord = 4 << 20;

std::string Joined(std::string directory, const std::string& name) {
  const char separator = NativeSeparator();
  if (directory.empty() || directory.back() != separator) directory += separator;
  return directory + name;
}

std::string PathIn(std::string directory, const std::vector<const char*>& names) {
  for (const char* name : names) directory = Joined(std::move(directory), name);
  return directory;
}

bool IsDirectory(const std::string& path) {
  const auto found = AttributesOf(path);
  return found && (*found & attributes::kDirectory) != 0;
}

std::optional<std::string> TextOf(const std::string& path) {
  auto reader = FileReader::Open(path);
  if (!reader) return std::nullopt;
  std::string text;
  char buffer[16384];
  for (;;) {
    const auto read = reader->Read(buffer, sizeof buffer);
    if (!read) return std::nullopt;
    if (*read == 0) return text;
    text.append(buffer, *read);
    if (text.size() > kLargestRecord) return std::nullopt;
  }
}

std::optional<std::vector<KeyValue>> KeyValuesOf(const std::string& path) {
  const auto text = TextOf(path);
  if (!text) return std::nullopt;
  return ParseKeyValues(*text);
}

// The names of a directory's subdirectories, in the order the system gives them.
std::vector<std::string> SubdirectoriesOf(const std::string& directory) {
  std::vector<std::string> names;
  auto search = DirectorySearch::Begin(Joined(directory, "*"), DirectorySearch::Detail::kKind);
  if (!search) return names;
  do {
    const DirectoryEntry& entry = search->Entry();
    if ((entry.attributes & attributes::kDirectory) != 0 && entry.name != "." && entry.name != "..")
      names.push_back(entry.name);
  } while (search->Next());
  std::sort(names.begin(), names.end());
  return names;
}

// The paths of the places given so far, as the system resolves them, so that a place reached
// twice is given once.
class TPlaceList {
 public:
  // Adds the place unless its directory is missing or was given already.
  void Add(Place place) {
    auto real = RealPathOf(place.directory);
    if (!real || !IsDirectory(place.directory)) return;
    std::string key = std::move(*real);
    if (NativePathStyle() == PathStyle::kWindows)
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) return;
    seen_.push_back(std::move(key));
    places_.push_back(std::move(place));
  }
  std::vector<Place> Take() { return std::move(places_); }

 private:
  std::vector<std::string> seen_;
  std::vector<Place> places_;
};

// The folders (each holding a steamapps) of an installation's libraries: its own, then those of
// its libraryfolders.vdf, in the file's order. The file's newer form gives each library as a
// block with a "path"; the older gives the path as the value of a numbered key.
std::vector<std::string> LibraryFoldersOf(const std::string& installation) {
  std::vector<std::string> folders{installation};
  const auto nodes = KeyValuesOf(PathIn(installation, {"steamapps", "libraryfolders.vdf"}));
  if (!nodes) return folders;
  for (const auto& root : *nodes) {
    if (!root.is_block) continue;
    for (const auto& library : root.children) {
      const bool numbered = !library.key.empty() &&
                            std::all_of(library.key.begin(), library.key.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!numbered) continue;
      std::string path = library.is_block ? library.ValueOf("path") : library.value;
      if (!path.empty()) folders.push_back(std::move(path));
    }
  }
  return folders;
}

// Every library folder of the installations, each once.
std::vector<std::string> LibraryFolders(const std::vector<std::string>& installations) {
  std::vector<std::string> folders;
  std::vector<std::string> seen;
  for (const auto& installation : installations) {
    for (auto& folder : LibraryFoldersOf(installation)) {
      const auto real = RealPathOf(folder);
      if (!real || std::find(seen.begin(), seen.end(), *real) != seen.end()) continue;
      seen.push_back(*real);
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

// The game a Proton prefix belongs to, as the library's record of the game names it.
std::string GameNameOf(const std::string& library, const std::string& app_id) {
  const auto nodes = KeyValuesOf(Joined(Joined(library, "steamapps"), "appmanifest_" + app_id + ".acf"));
  if (nodes)
    for (const auto& root : *nodes)
      if (root.is_block)
        if (std::string name = root.ValueOf("name"); !name.empty()) return name;
  return "Steam App " + app_id;
}

void AddProtonPrefixes(TPlaceList& list, const std::string& library) {
  const std::string compat = PathIn(library, {"steamapps", "compatdata"});
  for (const auto& app_id : SubdirectoriesOf(compat)) {
    const std::string drive_c = PathIn(compat, {app_id.c_str(), "pfx", "drive_c"});
    if (!IsDirectory(drive_c)) continue;
    list.Add({drive_c, PlaceKind::kProtonPrefix, GameNameOf(library, app_id)});
  }
}

// Each subdirectory of a folder that is a prefix, holding a drive_c.
void AddPrefixesIn(TPlaceList& list, const std::string& folder, PlaceKind kind) {
  for (const auto& name : SubdirectoriesOf(folder)) {
    const std::string drive_c = PathIn(folder, {name.c_str(), "drive_c"});
    if (IsDirectory(drive_c)) list.Add({drive_c, kind, name});
  }
}

}  // namespace

std::vector<Place> SteamLibraryPlaces(const std::vector<std::string>& installations) {
  TPlaceList list;
  for (const auto& folder : LibraryFolders(installations))
    list.Add({PathIn(folder, {"steamapps", "common"}), PlaceKind::kSteamLibrary, folder});
  return list.Take();
}

std::vector<std::string> LinuxSteamInstallations(const std::string& home) {
  static const std::vector<std::vector<const char*>> kInstallations = {
      {".local", "share", "Steam"},
      {".steam", "steam"},
      {".var", "app", "com.valvesoftware.Steam", ".local", "share", "Steam"},
      {".var", "app", "com.valvesoftware.Steam", "data", "Steam"},
      {".var", "app", "com.valvesoftware.Steam", ".steam", "steam"},
  };
  std::vector<std::string> installations;
  if (home.empty()) return installations;
  for (const auto& names : kInstallations) {
    std::string installation = PathIn(home, names);
    if (IsDirectory(Joined(installation, "steamapps"))) installations.push_back(std::move(installation));
  }
  return installations;
}

std::vector<Place> LinuxGamePlaces(const LinuxGameHome& where) {
  const auto installations = LinuxSteamInstallations(where.home);
  std::vector<Place> places = SteamLibraryPlaces(installations);

  TPlaceList prefixes;
  for (const auto& library : LibraryFolders(installations)) AddProtonPrefixes(prefixes, library);
  if (!where.home.empty()) {
    const std::string wine = Joined(where.home, ".wine");
    prefixes.Add({Joined(wine, "drive_c"), PlaceKind::kWinePrefix, wine});
  }
  if (!where.wine_prefix.empty())
    prefixes.Add({Joined(where.wine_prefix, "drive_c"), PlaceKind::kWinePrefix, where.wine_prefix});
  if (!where.home.empty()) {
    AddPrefixesIn(prefixes, PathIn(where.home, {".local", "share", "bottles", "bottles"}), PlaceKind::kBottle);
    AddPrefixesIn(prefixes, PathIn(where.home, {".var", "app", "com.usebottles.bottles", "data", "bottles", "bottles"}),
                  PlaceKind::kBottle);
    const std::string heroic = PathIn(where.home, {"Games", "Heroic", "Prefixes"});
    AddPrefixesIn(prefixes, heroic, PlaceKind::kHeroicPrefix);
    AddPrefixesIn(prefixes, Joined(heroic, "default"), PlaceKind::kHeroicPrefix);
    AddPrefixesIn(prefixes, Joined(where.home, "Games"), PlaceKind::kLutrisPrefix);
  }
  for (auto& place : prefixes.Take()) places.push_back(std::move(place));
  return places;
}

// --- The bounded search -------------------------------------------------------------------------

struct BoundedPlaceSearch::Run {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::vector<Place> places;
};

BoundedPlaceSearch::BoundedPlaceSearch(Search search, std::chrono::milliseconds wait)
    : search_(std::move(search)), wait_(wait), running_(std::make_shared<std::shared_ptr<Run>>()) {}

std::vector<Place> BoundedPlaceSearch::operator()() const {
  std::shared_ptr<Run>& current = *running_;
  if (!current) {
    current = std::make_shared<Run>();
    // The worker holds the run, which outlives a caller that gave up waiting for it; a worker
    // that hangs for good is left behind, never waited for at exit.
    std::thread([run = current, search = search_] {
      std::vector<Place> places;
      try {
        places = search();
      } catch (...) {
        // A search that fails finds nothing; the menu still opens.
      }
      const std::lock_guard lock(run->mutex);
      run->places = std::move(places);
      run->done = true;
      run->done_signal.notify_all();
    }).detach();
  }
  const std::shared_ptr<Run> run = current;
  std::unique_lock lock(run->mutex);
  if (!run->done_signal.wait_for(lock, wait_, [&] { return run->done; })) return {};
  current.reset();
  return std::move(run->places);
}

std::vector<Place> MenuPlaces::operator()() const {
  std::vector<Place> places = Places();
  for (auto& place : games_()) places.push_back(std::move(place));
  return places;
}

}  // namespace platform
