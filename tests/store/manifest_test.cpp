#include "store/manifest.h"

#include <string>

#include "store/io_error.h"
#include "tests/support/temp_dir.h"

namespace {

std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "line" + std::to_string(i) + "\r\n";
  return bytes;
}

class ManifestTest : public test::TempDirTest {
 protected:
  std::string ManifestFile() const { return PathOf("dorvane.dat"); }

  void Load(const std::string& bytes) {
    test::WriteBytes(ManifestFile(), bytes);
    manifest_.ClearSlots();
    manifest_.OpenManifest(Dir());
    manifest_.LoadSlots();
  }

  TManifest manifest_;
};

TEST_F(ManifestTest, PathIsTheDirectoryTheSeparatorAndTheName) {
  EXPECT_EQ(ManifestPath(Dir()), Dir() + test::Sep() + "dorvane.dat");
  // At a root the separator stands doubled.
  const std::string root = test::Sep() == "\\" ? "C:\\" : "/";
  EXPECT_EQ(ManifestPath(root), root + test::Sep() + "dorvane.dat");
}

TEST_F(ManifestTest, MissingManifestIsCreatedEmptyWithAllSlotsFree) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(Dir());
  manifest_.LoadSlots();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "");
  EXPECT_EQ(manifest_.FirstFreeSlot(), 1);
}

struct LoadCase {
  const char* name;
  std::string bytes;
  int first_free;
  std::string saved;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class ManifestLoadTest : public ManifestTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ManifestLoadTest, LoadsAndSavesBackWithoutGaps) {
  const auto& c = GetParam();
  Load(c.bytes);
  EXPECT_EQ(manifest_.FirstFreeSlot(), c.first_free);
  manifest_.SaveSlots();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), c.saved);
}

const LoadCase kLoadCases[] = {
    {"TwoLines", "a\r\nb\r\n", 3, "a\r\nb\r\n"},
    {"Exactly1000", NumberedLines(1000), 0, NumberedLines(1000)},
    {"LinesPast1000AreDropped", NumberedLines(1005), 0, NumberedLines(1000)},
    {"EmptySecondLineIsAFreeSlot", "a\r\n\r\nc\r\n", 2, "a\r\nc\r\n"},
    {"NothingBehindACtrlZ",
     "a\r\nb\r\nc\r\n\x1a"
     "d\r\ne\r\n",
     4, "a\r\nb\r\nc\r\n"},
    {"LastLineWithoutEnd", "a\r\nb", 3, "a\r\nb\r\n"},
    {"LoneCrAndLf", "a\rb\nc", 3, "a\r\nb\nc\r\n"},
    {"NulBytesAndForeignBytes", std::string("\0x\xff\xfe\r\n", 6), 2, std::string("\0x\xff\xfe\r\n", 6)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ManifestLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManifestTest, SlotsHoldTheLinesInOrder) {
  Load(NumberedLines(1005));
  EXPECT_EQ(manifest_.Slot(1), "line1");
  EXPECT_EQ(manifest_.Slot(1000), "line1000");
}

TEST_F(ManifestTest, ContainsPathComparesBytesExactly) {
  const std::string path = Dir() + test::Sep() + "Texture.dds";
  Load(path + "\r\n");
  EXPECT_TRUE(manifest_.ContainsPath(path));
  EXPECT_FALSE(manifest_.ContainsPath(Dir() + test::Sep() + "texture.dds"));
  EXPECT_FALSE(manifest_.ContainsPath(Dir() + test::Sep() + test::Sep() + "Texture.dds"));
  EXPECT_FALSE(manifest_.ContainsPath(""));
  manifest_.PutSlot(7, "added");
  EXPECT_TRUE(manifest_.ContainsPath("added"));
}

TEST_F(ManifestTest, EmptyManifestLeavesZeroBytes) {
  Load(NumberedLines(1005));
  manifest_.EmptyManifest();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "");
}

TEST_F(ManifestTest, ReadOnlyManifestFailsAtTheSaveAndKeepsItsLines) {
  Load("a\r\n");
  test::SetReadOnly(ManifestFile(), true);
  manifest_.PutSlot(2, "b");
  try {
    manifest_.SaveSlots();
    FAIL() << "no failure";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.IoCode, 5);
  }
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "a\r\n");
}

TEST_F(ManifestTest, ClearSlotsFreesEverySlot) {
  Load("a\r\nb\r\n");
  manifest_.ClearSlots();
  EXPECT_FALSE(manifest_.ContainsPath("a"));
  EXPECT_EQ(manifest_.LowestFreeSlot(), 1);
}

}  // namespace
