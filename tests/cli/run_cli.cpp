#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace test {

namespace {

std::string Quoted(const std::string& argument) {
#ifdef _WIN32
  // Backslashes before a quote escape it, so those before the closing quote (a directory's
  // trailing separator) are doubled.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  return quoted + std::string(backslashes, '\\') + "\"";
#else
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

}  // namespace

Outcome RunCli(const Arguments& arguments, const std::string& err_file) {
  std::string command = Quoted(test::SupportProgram("dorvane-cli"));
  for (const auto& argument : arguments) command += " " + Quoted(argument);
  command += " 2>" + Quoted(err_file);
  Outcome outcome;
#ifdef _WIN32
  // cmd takes away one pair of quotes around the whole line.
  FILE* pipe = _popen(("\"" + command + "\"").c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return outcome;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    outcome.out.append(buffer, got);
#ifdef _WIN32
  outcome.exit_code = _pclose(pipe);
#else
  const int status = pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  outcome.err = test::ReadBytes(err_file);
  return outcome;
}

}  // namespace test
