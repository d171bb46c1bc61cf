#pragma once

#include <string>
#include <vector>

namespace test {

// The command line from which a Windows program's C runtime splits exactly these arguments
// again (arguments[0] the program's path): what CreateProcess passes on. Built on every system, so
// that its rules are tested on Linux too.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace test
