/*
 * Sorts the places of the trees' menu into groups, gives each group its heading and gives each
 * place the caption it shows. Steam libraries and the Wine-like prefixes read by the place's name,
 * and the other kinds read by their directory with a suffix for the kind of drive.
 */
#include "ui/place_captions.h"

TPlaceGroup PlaceGroupOf(platform::PlaceKind kind) {
  using platform::PlaceKind;
  switch (kind) {
    case PlaceKind::kSteamLibrary:
      return TPlaceGroup::kSteam;
    case PlaceKind::kProtonPrefix:
    case PlaceKind::kWinePrefix:
    case PlaceKind::kBottle:
    case PlaceKind::kLutrisPrefix:
    case PlaceKind::kHeroicPrefix:
      return TPlaceGroup::kWine;
    default:
      // Every kind not listed above falls in the start group, among them the home folder, mounts
      // and drives.
      return TPlaceGroup::kStart;
  }
}

std::string PlaceGroupHeading(TPlaceGroup group) {
  switch (group) {
    case TPlaceGroup::kSteam:
      return "Steam";
    case TPlaceGroup::kWine:
      return "Wine";
    case TPlaceGroup::kStart:
      break;
  }
  // Only the start group gets here, and so does any value outside the enum; both get an empty
  // heading.
  return {};
}

std::string PlaceCaption(const platform::Place& place) {
  using platform::PlaceKind;
  switch (place.kind) {
    case PlaceKind::kHome:
      // With directory "/home/u" this gives "Home Folder (/home/u)".
      return std::string(kHomeFolderCaption) + " (" + place.directory + ")";
    case PlaceKind::kMount:
    case PlaceKind::kDrive:
      return place.directory;
    case PlaceKind::kFixed:
      return place.directory + " (fixed)";
    case PlaceKind::kRemovable:
      return place.directory + " (removable)";
    case PlaceKind::kNetwork:
      return place.directory + " (network)";
    case PlaceKind::kCdRom:
      return place.directory + " (CD)";
    case PlaceKind::kRamDisk:
      return place.directory + " (RAM disk)";
    case PlaceKind::kSteamLibrary:
      return "Steam Library (" + place.name + ")";
    case PlaceKind::kProtonPrefix:
      return place.name + " (Proton)";
    case PlaceKind::kWinePrefix:
      return "Wine (" + place.name + ")";
    case PlaceKind::kBottle:
      return place.name + " (Bottles)";
    case PlaceKind::kLutrisPrefix:
      return place.name + " (Lutris)";
    case PlaceKind::kHeroicPrefix:
      return place.name + " (Heroic)";
  }
  // A value outside the listed kinds reads as its bare directory.
  return place.directory;
}
