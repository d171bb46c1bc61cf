// Libs of more files than the thousand slots the manifest once had, with originals among them,
// through install, change and uninstall.
#include <string>
#include <vector>

#include "platform/path_style.h"
#include "store/backup.h"
#include "store/lib_store.h"
#include "tests/support/fa_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_in_memory.h"

namespace {

std::vector<std::string> Targets(const std::string& fa, const std::vector<std::string>& lib) {
  std::vector<std::string> targets;
  for (const auto& source : lib) targets.push_back(TargetPath(fa, source));
  return targets;
}

struct SizeCase {
  const char* name;
  test::FixtureSize size;
  std::size_t lib_a_files;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

// Thousands of files and their flushed moves are about the steps, not the disk: in memory.
class LargeLibTest : public test::TempDirTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  void SetUp() override {
    test::PreferTemporaryDirectoriesInMemory();
    test::TempDirTest::SetUp();
  }
};

TEST_P(LargeLibTest, EveryFileIsRecordedAndTheUninstallRestoresTheFaDirectory) {
  const SizeCase& c = GetParam();
  // Under Wine a file costs some 50 ms: the larger lib would take a quarter of an hour of the
  // Windows tests, and the store's code is the same on both systems.
  if (c.lib_a_files > 1001 && platform::NativePathStyle() == platform::PathStyle::kWindows)
    GTEST_SKIP() << "the 1,001 files cover the Windows build";
  const test::LibFixture fixture(Dir(), c.size);
  ASSERT_EQ(fixture.LibA().size(), c.lib_a_files);
  const std::string& fa = fixture.Fa();
  TLibStore store;

  store.AddLib(fa, fixture.LibA());
  EXPECT_EQ(store.InstalledFiles(fa), Targets(fa, fixture.LibA()));
  EXPECT_EQ(WaitingOriginals(fa).size(), static_cast<std::size_t>(c.size.originals / 2));
  EXPECT_EQ(fixture.Violations(), "");
  const std::string& last = fixture.LibA().back();
  EXPECT_EQ(test::ReadBytes(TargetPath(fa, last)), test::ReadBytes(last));

  // Lib B keeps a quarter of lib A's originals replaced, gives back the rest, and replaces others.
  store.ChangeToNewLib(fa, fixture.LibB());
  EXPECT_EQ(store.InstalledFiles(fa), Targets(fa, fixture.LibB()));
  EXPECT_EQ(fixture.Violations(), "");

  store.UninstallLibs(fa);
  EXPECT_EQ(fixture.DifferencesAfterCleanUninstall(), "");
}

// 1,001: one file past the thousandth slot. 5,000: lib B, after the change, of 7,250.
const SizeCase kSizes[] = {
    {"Files1001", {200, 901, 16}, 1001},
    {"Files5000", {1000, 4500, 16}, 5000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, LargeLibTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
