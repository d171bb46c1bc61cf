#include "platform/places.h"

#include <windows.h>

namespace platform {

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
