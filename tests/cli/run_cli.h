#pragma once

#include <string>
#include <vector>

// dorvane-cli run as a process, the way scripts run it.
namespace test {

using Arguments = std::vector<std::string>;

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string out_bytes;  // standard output exactly as written, before any reading of it
};

// Runs the program built beside the test with the arguments, its standard error going to
// `err_file`.
Outcome RunCli(const Arguments& arguments, const std::string& err_file);

}  // namespace test
