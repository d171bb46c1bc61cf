/*
 * Lists each menu place as its caption, a tab, then its directory.
 */
#include "cli/places.h"

#include <ostream>

#include "platform/game_places.h"
#include "ui/place_captions.h"

void PrintPlaces(std::ostream& out) {
  for (const auto& place : platform::MenuPlaces()()) out << PlaceCaption(place) << '\t' << place.directory << '\n';
}
