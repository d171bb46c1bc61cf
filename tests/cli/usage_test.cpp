// dorvane-cli's command line as a new user meets it: a usage error in one line with where the
// help is, the help of each command, options anywhere, and every line of the help within a
// terminal of 80 columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/files.h"
#include "tests/support/separator.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test::Arguments;

const char* const kCommands[] = {"add", "uninstall", "change", "list", "installed", "backups", "relocate", "verify"};

class UsageTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
    test::WriteBytes(lib_ + test::Sep() + "a.dll", "AAA");
  }
  test::Outcome Run(const Arguments& arguments) { return test::RunCli(arguments, PathOf("stderr.txt")); }

  std::string fa_;
  std::string lib_;
};

TEST_F(UsageTest, AWrongCommandLineIsNamedInOneLineWithWhereTheHelpIs) {
  struct Case {
    Arguments arguments;
    std::string err;
  };
  const std::string see_add = "see dorvane-cli add --help\n";
  const Case cases[] = {
      {{}, "dorvane-cli: no command given\nsee dorvane-cli --help\n"},
      {{"bogus", "x"}, "dorvane-cli: unknown command bogus\nsee dorvane-cli --help\n"},
      {{"ADD", "x", "y"}, "dorvane-cli: unknown command ADD (did you mean add?)\nsee dorvane-cli --help\n"},
      {{"instaled", "x"}, "dorvane-cli: unknown command instaled (did you mean installed?)\nsee dorvane-cli --help\n"},
      // A mistyped option is an unknown option, wherever it stands, not a wrong count.
      {{"add", "--dry", "x", "y"}, "dorvane-cli: unknown option --dry (did you mean --dry-run?)\n" + see_add},
      {{"add", "x", "y", "--progres"},
       "dorvane-cli: unknown option --progres (did you mean --progress?)\n" + see_add},
      {{"--frobnicate", "add"}, "dorvane-cli: unknown option --frobnicate\nsee dorvane-cli --help\n"},
      {{"add", "x"}, "dorvane-cli: add takes FA_DIR LIB_DIR; LIB_DIR is missing\n" + see_add},
      {{"add", "x", "y", "z"}, "dorvane-cli: add takes FA_DIR LIB_DIR; one argument too many: z\n" + see_add},
      {{"uninstall", ""}, "dorvane-cli: FA_DIR is an empty argument\nsee dorvane-cli uninstall --help\n"},
      {{"verify", "-0", "x"}, "dorvane-cli: verify does not take --null\nsee dorvane-cli verify --help\n"},
      {{"change", "--delete-changed", "x", "y"},
       "dorvane-cli: change does not take --delete-changed\nsee dorvane-cli change --help\n"},
      {{"list", "--dry-run", "x"}, "dorvane-cli: list does not take --dry-run\nsee dorvane-cli list --help\n"},
      {{"backups", "--dry-run", "x"},
       "dorvane-cli: backups does not take --dry-run without --drop-changed\nsee dorvane-cli backups --help\n"},
      {{"--version", "add"}, "dorvane-cli: add does not take --version\nsee dorvane-cli add --help\n"},
      {{"help", "add"},
       "dorvane-cli: help takes no arguments; the help of one command: dorvane-cli COMMAND --help\n"
       "see dorvane-cli --help\n"},
      // An argument holding a control character is shown as a terminal shows names.
      {{"bogus\x1b[31m"}, "dorvane-cli: unknown command \"bogus\\x1B[31m\"\nsee dorvane-cli --help\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& argument : c.arguments) shown += "[" + argument + "]";
    const test::Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    EXPECT_EQ(outcome.err, c.err) << shown;
  }
}

TEST_F(UsageTest, OptionsStandAnywhereAndDoubleDashEndsThem) {
  const test::Outcome before = Run({"--dry-run", "add", fa_, lib_});
  EXPECT_EQ(before.exit_code, 0) << before.err;
  EXPECT_NE(before.out.find("files\t1\n"), std::string::npos) << before.out;
  // The plan's lines up to the free space, which other programs change meanwhile.
  const std::string plan = before.out.substr(0, before.out.find("free-space"));
  EXPECT_EQ(Run({"add", fa_, "--dry-run", lib_}).out.rfind(plan, 0), 0u);
  EXPECT_FALSE(test::Exists(fa_ + test::Sep() + "a.dll")) << "a dry run copied";

  // A lib folder whose name begins with a dash is an unknown option unless "--" comes first.
  fs::current_path(Dir());
  const std::string dashed = MakeDir("-lib");
  test::WriteBytes(dashed + test::Sep() + "d.dll", "D");
  EXPECT_EQ(Run({"add", fa_, "-lib"}).err,
            "dorvane-cli: unknown option -lib\nsee dorvane-cli add --help\n");
  const test::Outcome ended = Run({"add", fa_, "--", "-lib"});
  EXPECT_EQ(ended.exit_code, 0) << ended.err;
  EXPECT_EQ(test::ReadBytes(fa_ + test::Sep() + "d.dll"), "D");
  // The later of --progress and --no-progress counts.
  EXPECT_EQ(Run({"--progress", "change", fa_, lib_, "--no-progress"}).err, "");
  EXPECT_NE(Run({"--no-progress", "change", fa_, lib_, "--progress"}).err, "");
}

// Every line of the help within 80 columns; each command's own help is asked for as
// "COMMAND --help", shows the synopsis that the whole help shows, and lists the options it takes.
TEST_F(UsageTest, EachCommandHasItsHelpAndEveryLineFitsATerminal) {
  const test::Outcome whole = Run({"--help"});
  ASSERT_EQ(whole.exit_code, 0);
  std::vector<std::string> texts = {whole.out};
  for (const char* command : kCommands) {
    for (const Arguments& asking : {Arguments{command, "--help"}, Arguments{"-h", command, "x"}}) {
      const test::Outcome help = Run(asking);
      EXPECT_EQ(help.exit_code, 0) << command;
      EXPECT_EQ(help.err, "") << command;
      const std::string first = help.out.substr(0, help.out.find('\n'));
      ASSERT_EQ(first.rfind("Usage: dorvane-cli ", 0), 0u) << help.out;
      const std::string synopsis = first.substr(7);
      EXPECT_NE(whole.out.find("\n  " + synopsis + "\n"), std::string::npos)
          << synopsis << " is not a row of --help";
      EXPECT_NE(help.out.find("\n  --help | -h"), std::string::npos) << help.out;
      texts.push_back(help.out);
    }
  }
  const test::Outcome add = Run({"add", "--help"});
  EXPECT_EQ(add.out.rfind("Usage: dorvane-cli add [--dry-run] [--tree | -r] FA_DIR LIB_DIR\n\n", 0), 0u) << add.out;
  EXPECT_NE(add.out.find("\n  --dry-run "), std::string::npos) << add.out;
  EXPECT_EQ(add.out.find("--null"), std::string::npos) << "add does not take --null:\n" << add.out;

  for (const auto& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
  }
}

}  // namespace
