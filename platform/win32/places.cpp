#include "platform/places.h"

#include "platform/game_places.h"

#include <windows.h>

namespace platform {

namespace {

// Where Steam is installed, as Steam records it for the user: SteamPath of
// HKEY_CURRENT_USER\Software\Valve\Steam, written with "/" ("c:/program files (x86)/steam"), here
// with the system's "\". Empty when Steam records none.
std::string SteamPath() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Valve\\Steam", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return {};
  char path[MAX_PATH * 2] = {};
  DWORD type = 0;
  DWORD size = sizeof path - 1;  // room for the NUL that a value written without one lacks
  const LONG read = ::RegQueryValueExA(key, "SteamPath", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  ::RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';
  while (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text;
}

}  // namespace

std::vector<Place> GamePlaces() {
  const std::string steam = SteamPath();
  if (steam.empty()) return {};
  return SteamLibraryPlaces({steam});
}

std::vector<Place> Places() {
  // Each root is followed by a NUL, the whole list by a second one.
  std::string roots(128, '\0');
  for (;;) {
    const DWORD length = ::GetLogicalDriveStringsA(static_cast<DWORD>(roots.size()), roots.data());
    if (length == 0) return {};
    if (length < roots.size()) {
      roots.resize(length);
      break;
    }
    roots.assign(length + 1, '\0');
  }
  std::vector<Place> places;
  for (std::size_t at = 0; at < roots.size();) {
    const std::size_t end = roots.find('\0', at);
    std::string root = roots.substr(at, end - at);
    at = end == std::string::npos ? roots.size() : end + 1;
    if (root.empty()) continue;
    const PlaceKind kind = PlaceKindOfDriveType(::GetDriveTypeA(root.c_str()));
    places.push_back({std::move(root), kind});
  }
  return places;
}

}  // namespace platform
