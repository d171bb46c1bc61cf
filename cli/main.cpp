// dorvane-cli: the install, uninstall and change of the window, for scripts and machines without
// a display. Reads and writes no settings file.
#include <iostream>
#include <string>
#include <vector>

#include "cli/companion.h"

int main(int argc, char** argv) {
  TCompanion companion(std::cout, std::cerr);
  return companion.Run(std::vector<std::string>(argv + 1, argv + argc));
}
