#pragma once

#include <string>

namespace test {

// The path of a program built beside the running test (the file holder, the child probe,
// dorvane-cli), by its name without the system's ending for programs.
std::string SupportProgram(const std::string& name);

}  // namespace test
