#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/places.h"

namespace platform {

// Where games keep their files, found from the game launchers' own records. The folders are read
// through the platform's file calls, so that the same rules run on both systems; a file that is
// missing, unreadable or not of its format adds nothing and fails nothing, and a folder that is
// listed but gone (a disk not mounted) is left out.

// Each library of each Steam installation given (the folder holding Steam's steamapps), as its
// steamapps/common: the installation's own library first, then every further one that its
// steamapps/libraryfolders.vdf lists. A library reached twice (through a link, or listed by two
// installations) is given once, where it was first reached.
std::vector<Place> SteamLibraryPlaces(const std::vector<std::string>& installations);

// Where one user's games may lie on Linux.
struct LinuxGameHome {
  std::string home;         // the home folder
  std::string wine_prefix;  // $WINEPREFIX; empty when it is not set
};

// The Steam installations that a Linux user's home holds: the native one (.local/share/Steam and
// its link .steam/steam) and the Flatpak's (.var/app/com.valvesoftware.Steam/.local/share/Steam, or
// data/Steam and .steam/steam of older installs). Only those that hold a steamapps folder.
std::vector<std::string> LinuxSteamInstallations(const std::string& home);

// The Steam libraries of LinuxSteamInstallations, then the drive_c of every Wine prefix:
// Proton's of each library (steamapps/compatdata/<appid>/pfx, named by the game where the library's
// appmanifest_<appid>.acf names it), ~/.wine, $WINEPREFIX, each bottle of Bottles (native and
// Flatpak), each game of Lutris in its default folder ~/Games/<game>, and each game of Heroic in
// ~/Games/Heroic/Prefixes/<game> (or Prefixes/default/<game>). A prefix reached twice is given
// once.
std::vector<Place> LinuxGamePlaces(const LinuxGameHome& where);

// The game places of this system: on Linux LinuxGamePlaces of the user's home and $WINEPREFIX; on
// Windows the Steam libraries of the installation that the registry's SteamPath names
// (HKEY_CURRENT_USER\Software\Valve\Steam).
std::vector<Place> GamePlaces();

// How long the trees' menu waits for the game places before it opens without them.
inline constexpr std::chrono::milliseconds kGamePlacesWait{700};

// Runs a search of places in a worker and waits for it at most a bound of time, so that a disk
// that hangs (a network share gone away) keeps no menu from opening. A search still running from
// an earlier call is waited for again instead of a second one started; its result is then the
// answer. Copies share the one search; they are called from one thread (the window's).
class BoundedPlaceSearch {
 public:
  using Search = std::function<std::vector<Place>()>;
  BoundedPlaceSearch(Search search, std::chrono::milliseconds wait);

  // The places the search found, or none when it is not done within the bound.
  std::vector<Place> operator()() const;

 private:
  struct Run;
  Search search_;
  std::chrono::milliseconds wait_;
  std::shared_ptr<std::shared_ptr<Run>> running_;
};

// The places of the trees' menu: Places(), then GamePlaces() as far as they are found within
// kGamePlacesWait.
class MenuPlaces {
 public:
  MenuPlaces() : games_(GamePlaces, kGamePlacesWait) {}
  std::vector<Place> operator()() const;

 private:
  BoundedPlaceSearch games_;
};

}  // namespace platform
