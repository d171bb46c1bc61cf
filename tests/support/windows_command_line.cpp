#include "tests/support/windows_command_line.h"

namespace test {

namespace {

// Backslashes are taken literally except before a quote, where each pair stands for one and an
// odd one left over makes the quote a character of the argument.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  // The program's name is read up to the next quote, backslashes and all; a path holds no quote.
  std::string line = "\"" + arguments[0] + "\"";
  for (std::size_t i = 1; i < arguments.size(); ++i) line += " " + Quoted(arguments[i]);
  return line;
}

}  // namespace test
