#include "platform/places.h"

#include "platform/game_places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// $HOME as the shell takes it; without it, the home of the user's entry in the password table.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return {};
}

std::string MountTable() {
  std::ifstream file("/proc/self/mounts");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::vector<Place> Places() {
  return PlacesOfMountTable(HomeFolder(), MountTable());
}

std::vector<Place> GamePlaces() {
  const char* prefix = std::getenv("WINEPREFIX");
  return LinuxGamePlaces({HomeFolder(), prefix != nullptr && *prefix == '/' ? prefix : ""});
}

}  // namespace platform
