#pragma once

#include <string>

#include "platform/places.h"

// The groups of the trees' menu of places: where a user starts from, then the games' folders of
// Steam and of Wine, each under its heading.
enum class TPlaceGroup { kStart, kSteam, kWine };

TPlaceGroup PlaceGroupOf(platform::PlaceKind kind);
// "Steam", "Wine"; empty for the places to start from, which stand first without a heading.
std::string PlaceGroupHeading(TPlaceGroup group);

// How a place reads in the menu: "C:\ (fixed)", "Home Folder (/home/anna)", "/media/stick",
// "Steam Library (/mnt/games/SteamLibrary)", "Half Moon (Proton)".
std::string PlaceCaption(const platform::Place& place);

inline constexpr const char* kHomeFolderCaption = "Home Folder";
