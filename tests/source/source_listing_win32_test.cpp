// The listing filters by the attributes Windows keeps on each entry: a hidden or a system file
// (desktop.ini, Thumbs.db) never goes into the FA directory, a read-only archive file does.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source/source_listing.h"
#include "source/string_list.h"
#include "tests/support/temp_dir.h"

namespace {

class SourceListingWin32Test : public test::TempDirTest {};

TEST_F(SourceListingWin32Test, OnlyFilesThatAreNeitherHiddenNorSystemAreListed) {
  // Each entry says whether it is made as a folder and whether the listing must name it; only the
  // two plain files are expected.
  struct Entry {
    const char* name;
    DWORD attributes;
    bool folder;
    bool listed;
  };
  // The folders show that a directory stays out whatever its attributes, the plain one as well as
  // the system one.
  const Entry entries[] = {
      {"plain.dll", FILE_ATTRIBUTE_NORMAL, false, true},
      {"kept.dll", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false, true},
      {"desktop.ini", FILE_ATTRIBUTE_HIDDEN, false, false},
      {"Thumbs.db", FILE_ATTRIBUTE_SYSTEM, false, false},
      {"both.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false, false},
      {"textures", FILE_ATTRIBUTE_NORMAL, true, false},
      {"system-folder", FILE_ATTRIBUTE_SYSTEM, true, false},
  };
  std::vector<std::string> expected;
  for (const auto& entry : entries) {
    // Each file holds its own name as bytes; the attributes are set after the entry exists,
    // replacing whatever it was made with.
    const std::string path = entry.folder ? MakeDir(entry.name) : Write(entry.name, entry.name);
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), entry.attributes)) << path;
    if (entry.listed) expected.push_back(PathOf(entry.name));
  }

  TStringVector listed;
  ListSourceFiles(Dir(), listed);
  std::vector<std::string> lines = listed.Lines();
  // Both sides are sorted because this test checks which entries are listed, not the order the
  // search gives them.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);

  // Every entry goes back to FILE_ATTRIBUTE_NORMAL; a failed ASSERT above returns before reaching
  // this line.
  for (const auto& entry : entries) ::SetFileAttributesA(PathOf(entry.name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
