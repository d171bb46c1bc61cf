// --dry-run of add, uninstall and change, run as scripts run it: the plan's lines, the exit code,
// and an FA directory left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "source/source_listing.h"
#include "tests/cli/run_cli.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/files.h"
#include "tests/support/separator.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A path as a field of the plan: its backslashes doubled (a Windows path's too).
std::string Field(const std::string& path) {
  std::string field;
  for (const char c : path) field += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return field;
}

class DryRunTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    fa_ = MakeDir("fa");
    lib_ = MakeDir("lib");
    test::WriteBytes(Fa("a.dll"), "the original");
    test::WriteBytes(Lib("a.dll"), "AAA");
    test::WriteBytes(Lib("b.txt"), "BB");
  }
  test::Outcome Run(const test::Arguments& arguments) {
    return test::RunCli(arguments, PathOf("stderr.txt"));
  }
  std::string Fa(const std::string& name) const { return fa_ + test::Sep() + name; }
  std::string Lib(const std::string& name) const { return lib_ + test::Sep() + name; }
  // The lib's files in the listing's order, which the plan follows.
  std::vector<std::string> Names() const {
    TStringVector listed;
    ListSourceFiles(lib_, listed);
    std::vector<std::string> names;
    for (const auto& source : listed.Lines()) names.push_back(fs::path(source).filename().string());
    return names;
  }
  // The plan's lines for the files, then the summary without the free space, which is the
  // volume's; checks that line on the way.
  static std::string WithoutFreeSpace(const std::string& out) {
    const auto at = out.find("free-space\t");
    if (at == std::string::npos) return out;
    const auto end = out.find('\n', at);
    const std::string figure = out.substr(at + 11, end - at - 11);
    EXPECT_FALSE(figure.empty());
    EXPECT_EQ(figure.find_first_not_of("0123456789"), std::string::npos) << figure;
    return out.substr(0, at) + out.substr(end + 1);
  }
  std::string InstallLines(const std::string& copy_bytes) const {
    std::string lines;
    for (const auto& name : Names()) {
      lines += std::string(name == "a.dll" ? "keep-original" : "copy") + "\t" + Field(Fa(name)) + "\t" +
               Field(Lib(name)) + "\t\n";
    }
    return lines + "files\t2\nbytes-to-copy\t" + copy_bytes + "\noriginals-to-keep\t1\n";
  }

  std::string fa_;
  std::string lib_;
};

TEST_F(DryRunTest, AddPrintsItsPlanAndChangesNothing) {
  const test::Tree before = test::Snapshot(fa_);
  const test::Outcome outcome = Run({"add", "--dry-run", fa_, lib_});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  const std::string lines = WithoutFreeSpace(outcome.out);
  // A clone on the same volume takes no room.
  EXPECT_TRUE(lines == InstallLines("5") || lines == InstallLines("0")) << lines;
  EXPECT_EQ(test::Differences(before, test::Snapshot(fa_)), "");
  // The option may stand anywhere behind the command.
  EXPECT_EQ(WithoutFreeSpace(Run({"add", fa_, lib_, "--dry-run"}).out), lines);
  EXPECT_EQ(test::Differences(before, test::Snapshot(fa_)), "");
}

TEST_F(DryRunTest, UninstallAndChangePrintTheirPlansAndChangeNothing) {
  ASSERT_EQ(Run({"add", fa_, lib_}).exit_code, 0);
  const test::Tree before = test::Snapshot(fa_);
  const std::string backup = Fa("dorvane.bak") + test::Sep() + "a.dll";

  std::string uninstall;
  for (const auto& name : Names()) uninstall += "delete\t" + Field(Fa(name)) + "\t\t\n";
  uninstall += "restore\t" + Field(Fa("a.dll")) + "\t" + Field(backup) + "\t\n";
  const test::Outcome planned = Run({"uninstall", "--dry-run", fa_});
  EXPECT_EQ(planned.exit_code, 0) << planned.err;
  EXPECT_EQ(WithoutFreeSpace(planned.out), uninstall + "files\t3\nbytes-to-copy\t0\noriginals-to-keep\t0\n");
  EXPECT_EQ(test::Differences(before, test::Snapshot(fa_)), "");

  const test::Outcome changed = Run({"change", "--dry-run", fa_, lib_});
  EXPECT_EQ(changed.exit_code, 0) << changed.err;
  std::string install = InstallLines("5");
  install.replace(install.find("files\t2"), 7, "files\t5");
  std::string cloned = InstallLines("0");
  cloned.replace(cloned.find("files\t2"), 7, "files\t5");
  const std::string lines = WithoutFreeSpace(changed.out);
  EXPECT_TRUE(lines == uninstall + install || lines == uninstall + cloned) << lines;
  EXPECT_EQ(test::Differences(before, test::Snapshot(fa_)), "");
}

TEST_F(DryRunTest, AStepKnownToFailEndsWithOne) {
  test::MakeDirectory(Fa("b.txt"));
  const test::Tree before = test::Snapshot(fa_);
  const test::Outcome outcome = Run({"add", "--dry-run", fa_, lib_});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.out.find("refuse\t" + Field(Fa("b.txt")) + "\t" + Field(Lib("b.txt")) + "\t"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(test::Differences(before, test::Snapshot(fa_)), "");
}

TEST_F(DryRunTest, OnlyTheOperationsTakeIt) {
  EXPECT_EQ(Run({"installed", "--dry-run", fa_}).exit_code, 2);
  EXPECT_EQ(Run({"list", "--dry-run", lib_}).exit_code, 2);
}

}  // namespace
