// ChildProcess against a real child (child_probe), the same tests on Linux and under Wine.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/support_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/windows_command_line.h"

namespace {

using Arguments = std::vector<std::string>;

// Puts the child_probe support program's path first and the given arguments after it in order, so
// each test names only the probe's subcommand and its operands.
Arguments Probe(const Arguments& arguments) {
  Arguments all = {test::SupportProgram("child_probe")};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// Captures both standard output and standard error, so a test reads them back through Ran's out
// and err or the child's Out().
test::ChildOptions Capturing() {
  test::ChildOptions options;
  options.out = test::Stream::Captured();
  options.err = test::Stream::Captured();
  return options;
}

// What a shell or the C runtime would take apart or expand, had either been in the way.
const Arguments kAwkward = {
    "plain",     "",        "two words",  "\ttab",     " leading",    "trailing ", "a\"quote",
    "\"",        "\"\"",    "\\",         "\\\\",      "back\\slash", "ends in\\", "ends in two\\\\",
    "\\\"",      "\\\\\"b", "a\\\\\"b c", "C:\\dir\\", "C:\\a dir\\", "'single'",  "$HOME",
    "a;b|c&d>e", "*",       "?.txt",      "%PATH%",    "^<>",         "new\nline", "`date`",
};

// PathOf, Read and MakeDir come from TempDirTest, so each test's files live in a temporary
// directory of its own.
class ChildProcessTest : public test::TempDirTest {};

TEST_F(ChildProcessTest, EveryArgumentArrivesAsItWasGiven) {
  // The probe's "args" subcommand gets a file to write into, then the awkward arguments; reading
  // them from a file rather than standard output keeps empty arguments and newlines apart.
  Arguments given = {"args", PathOf("seen")};
  given.insert(given.end(), kAwkward.begin(), kAwkward.end());
  const test::Ran ran = test::Run(Probe(given));
  ASSERT_TRUE(ran.started) << ran.failure;
  ASSERT_EQ(ran.status.code, 0);
  Arguments seen;
  const std::string bytes = Read("seen");
  // Splits the file at each NUL, reading every argument as ending in one; bytes after the last NUL
  // are dropped. For "a\0\0b\0" the loop yields "a", "" and "b".
  for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
    seen.push_back(bytes.substr(at, end - at));
  // On failure prints the Windows command line the arguments were quoted into, where a split or
  // unescaped argument shows.
  EXPECT_EQ(seen, kAwkward) << "command line: " << test::WindowsCommandLine(Probe(given));
}

// The C runtime's rules: backslashes count only before a quote, where each pair stands for one
// and an odd one left makes the quote part of the argument.
TEST(WindowsCommandLineTest, QuotesWhatTheRuntimeWouldSplitOrUnescape) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  // Each expected string is the argument as quoted after the program's name. For "C:\\a dir\\" the
  // space forces quotes, so the final backslash is doubled to keep it from escaping the closing
  // quote; "C:\\dir\\" needs no quotes and keeps its single backslash.
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"\ttab", "\"\ttab\""},
      {"a\"quote", "\"a\\\"quote\""},
      {"back\\slash", "back\\slash"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\a dir\\", "\"C:\\a dir\\\\\""},
      {"\\\"", "\"\\\\\\\"\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::WindowsCommandLine({"C:\\p.exe", c.argument}), "\"C:\\p.exe\" " + c.quoted) << c.argument;
  }
  // The program's name is taken up to its closing quote, with its backslashes as they stand.
  EXPECT_EQ(test::WindowsCommandLine({"C:\\a dir\\p.exe"}), "\"C:\\a dir\\p.exe\"");
}

TEST_F(ChildProcessTest, TheExitCodeAndTheOutputsComeBackWhereverTheyWent) {
  test::ChildOptions to_files;
  to_files.out = test::Stream::File(PathOf("out"));
  to_files.err = test::Stream::File(PathOf("err"));
  test::ChildOptions discarded;
  discarded.out = test::Stream::Null();
  discarded.err = test::Stream::Null();
  struct Case {
    const char* name;
    test::ChildOptions options;
    std::string out;  // in Out(), or in the file
    std::string err;
  };
  const Case cases[] = {
      {"captured", Capturing(), "to out", "to err"},
      {"into files", to_files, "to out", "to err"},
      {"discarded", discarded, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe's "print" writes its two texts to out and err and exits with its last operand, 7,
    // so one run checks both outputs and a nonzero code.
    const test::Ran ran = test::Run(Probe({"print", "to out", "to err", "7"}), c.options);
    ASSERT_TRUE(ran.started) << ran.failure;
    EXPECT_EQ(ran.status.code, 7);
    EXPECT_EQ(ran.status.signal, 0);
    // For the file case the outputs are read back from the files; otherwise from Ran's out and
    // err, which the discarded case expects to be empty.
    const bool to_file = c.options.out.kind == test::Stream::Kind::kFile;
    EXPECT_EQ(to_file ? Read("out") : ran.out, c.out);
    EXPECT_EQ(to_file ? Read("err") : ran.err, c.err);
  }
}

TEST_F(ChildProcessTest, WhatIsWrittenToThePipeIsTheChildsInputUntilItIsClosed) {
  test::ChildOptions options = Capturing();
  options.in = test::Stream::Pipe();
  test::ChildProcess child(Probe({"copy"}), options);
  ASSERT_TRUE(child.Started()) << child.Failure();
  EXPECT_TRUE(child.WriteInput("first, "));
  // A hundred thousand bytes, more than a Linux pipe buffers by default, so the writes only finish
  // while the child is reading.
  EXPECT_TRUE(child.WriteInput(std::string(100000, 'x')));
  // An empty result means the wait timed out; a result would mean the child saw the end of its
  // input before CloseInput.
  EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(100))) << "the child ended before its input did";
  // Closing the pipe gives the child the end of its input, which lets "copy" finish and exit.
  child.CloseInput();
  EXPECT_EQ(child.Wait().code, 0);
  EXPECT_EQ(child.Out(), "first, " + std::string(100000, 'x'));
}

TEST_F(ChildProcessTest, TheEnvironmentGetsTheGivenVariablesOverItsOwn) {
  struct Case {
    std::string variable;
    std::string value;
  };
  // PATH is in every environment: given, it replaces the one the child would inherit.
  const Case cases[] = {{"DORVANE_PROBE_VARIABLE", "a value = with signs"}, {"PATH", "given"}};
  for (const auto& c : cases) {
    test::ChildOptions options = Capturing();
    // UNRELATED=1 keeps the given variable from being the only entry; the first case's value holds
    // '=' and spaces, which must reach the child unchanged.
    options.environment = {"UNRELATED=1", c.variable + "=" + c.value};
    const test::Ran ran = test::Run(Probe({"env", c.variable}), options);
    ASSERT_TRUE(ran.started) << ran.failure;
    EXPECT_EQ(ran.status.code, 0) << c.variable;
    EXPECT_EQ(ran.out, c.value) << c.variable;
  }
  // No environment given, so the child inherits this process's; exit code 3 is taken as the
  // variable being absent there, showing the earlier settings went only to those children.
  const test::Ran unset = test::Run(Probe({"env", "DORVANE_PROBE_VARIABLE"}), Capturing());
  EXPECT_EQ(unset.status.code, 3) << "the variable stayed in this process's environment: " << unset.out;
}

TEST_F(ChildProcessTest, TheChildStartsInTheDirectoryGiven) {
  test::ChildOptions options = Capturing();
  // A directory name with a space; the probe's "cwd" prints where it started, which must equal the
  // given path exactly.
  options.directory = MakeDir("start here");
  const test::Ran ran = test::Run(Probe({"cwd"}), options);
  ASSERT_TRUE(ran.started) << ran.failure;
  EXPECT_EQ(ran.out, options.directory);
}

TEST_F(ChildProcessTest, AChildInTheBackgroundRunsUntilItIsKilled) {
  // No options: the probe's "sleep" runs on until something ends it.
  test::ChildProcess child(Probe({"sleep"}));
  ASSERT_TRUE(child.Started()) << child.Failure();
  EXPECT_GT(child.Id(), 0);
  // No end within 200 ms shows the child is still running before the kill.
  EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(200)));
  child.Kill();
  // The kill is only requested here; WaitFor collects the end, with a wide bound so a slow host
  // does not fail the test.
  const auto ended = child.WaitFor(std::chrono::seconds(20));
  ASSERT_TRUE(ended) << "the child went on after its kill";
  // SIGKILL, or on Windows the exit code that stands for it.
  EXPECT_TRUE(ended->signal == 9 || (ended->signal == 0 && ended->code == 137))
      << ended->code << ", signal " << ended->signal;
}

TEST_F(ChildProcessTest, AProgramThatIsNotThereDoesNotStart) {
  // A path in the temporary directory that was never made, so the start itself fails rather than a
  // child exiting with an error.
  test::ChildProcess child({PathOf("no such program")}, Capturing());
  EXPECT_FALSE(child.Started());
  EXPECT_NE(child.Failure(), "");
  // Wait on a child that never started returns code -1.
  EXPECT_EQ(child.Wait().code, -1);
}

}  // namespace
