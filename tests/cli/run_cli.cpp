#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/support_program.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace test {

namespace {

#ifdef _WIN32
// What the program wrote into the pipe or the file, read as the system names its files: in the
// ANSI code page, lines ending in CR LF. Given back in UTF-8 with LF alone, so that the expected
// texts are the same on every system.
std::string AsTheSystemReadsIt(const std::string& bytes) {
  const UINT code_page = ::GetACP();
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
  Arguments command = {SupportProgram("dorvane-cli")};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildOptions options;
  options.out = Stream::Captured();
  options.err = Stream::File(err_file);
  const Ran ran = Run(command, options);
  Outcome outcome;
  if (!ran.started) {
    ADD_FAILURE() << ran.failure;
    return outcome;
  }
  outcome.exit_code = ran.status.code;
  outcome.out = ran.out;
  outcome.err = ReadBytes(err_file);
  outcome.out_bytes = outcome.out;
#ifdef _WIN32
  outcome.out = AsTheSystemReadsIt(outcome.out);
  outcome.err = AsTheSystemReadsIt(outcome.err);
#endif
  return outcome;
}

}  // namespace test
