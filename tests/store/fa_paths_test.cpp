#include "store/fa_paths.h"

#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(LibPathsTest, BareNameAndTargetPath) {
  const std::string s = test::Sep();
  const char* other = s == "\\" ? "/" : "\\";
  EXPECT_EQ(BareName("a" + s + "b" + s + "c.dll"), "c.dll");
  EXPECT_EQ(BareName("c.dll"), "c.dll");
  EXPECT_EQ(BareName("a" + s), "");
  // Only the system's separator separates; the other slash is part of the name.
  EXPECT_EQ(BareName(std::string("a") + s + "b" + other + "c"), std::string("b") + other + "c");
  EXPECT_EQ(TargetPath("fa", "lib" + s + "x.dll"), "fa" + s + "x.dll");
  // At a root the separator stands doubled.
  EXPECT_EQ(TargetPath(s, "lib" + s + "x.dll"), s + s + "x.dll");
}

// The tool's own entries lie where earlier versions left them, also at a root, where the separator
// stands doubled as in every recorded path.
TEST(LibPathsTest, TheFaDirectorysOwnEntries) {
  const std::string s = test::Sep();
  for (const std::string& fa : {std::string("fa"), s}) {
    const std::string target = fa + s + "x.dll";
    struct Case {
      const char* name;
      std::string path;
      std::string expected;
    };
    const Case cases[] = {
        {"manifest", ManifestPath(fa), fa + s + "dorvane.dat"},
        {"fingerprints", FingerprintsPath(fa), fa + s + "dorvane.sum"},
        {"backup folder", BackupFolderPath(fa), fa + s + "dorvane.bak"},
        {"original of a target", BackupPathOf(fa, target), fa + s + "dorvane.bak" + s + "x.dll"},
        {"changed folder", ChangedFolderPath(fa), fa + s + "dorvane.bak" + s + "changed"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path, c.expected) << c.name << " of " << fa;
  }
}

}  // namespace
