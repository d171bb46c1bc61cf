#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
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

#ifdef _WIN32
// What the program wrote, read as cmd.exe reads it: in the console's code page (the OEM one for a
// program without a console, as here), lines ending in CR LF. Given back in UTF-8 with LF alone,
// so that the expected texts are the same on every system; the paths of the tests are ASCII.
std::string AsTheConsoleReadsIt(const std::string& bytes) {
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetOEMCP();
  std::string lines;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lines += bytes[i];
  }
  if (lines.empty()) return lines;
  std::wstring wide(lines.size(), L'\0');
  wide.resize(::MultiByteToWideChar(code_page, 0, lines.data(), static_cast<int>(lines.size()), wide.data(),
                                    static_cast<int>(wide.size())));
  std::string utf8(4 * wide.size(), '\0');
  utf8.resize(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
  return utf8;
}
#endif

}  // namespace

Outcome RunCli(const Arguments& arguments, const std::string& err_file) {
  std::string command = Quoted(test::SupportProgram("dorvane-cli"));
  for (const auto& argument : arguments) command += " " + Quoted(argument);
  command += " 2>" + Quoted(err_file);
  Outcome outcome;
#ifdef _WIN32
  // cmd takes away one pair of quotes around the whole line.
  FILE* pipe = _popen(("\"" + command + "\"").c_str(), "rb");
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
#ifdef _WIN32
  outcome.out = AsTheConsoleReadsIt(outcome.out);
  outcome.err = AsTheConsoleReadsIt(outcome.err);
#endif
  return outcome;
}

}  // namespace test
