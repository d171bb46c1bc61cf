#pragma once

#include <iosfwd>

// The places that the window's trees offer in their menu, one a line: the caption as the menu shows
// it, a tab, the directory. The groups' headings are left out, as each caption names its place.
void PrintPlaces(std::ostream& out);
