#pragma once

#include <string>

namespace test {

// The separator of the system the tests run on, as a string to build expected paths with.
std::string Sep();

}  // namespace test
