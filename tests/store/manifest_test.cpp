/*
 * Tests TManifest, which loads the lines of dorvane.dat in a directory into slots numbered from 1,
 * treats an empty line as a free slot, and saves the filled slots back in slot order with no gaps.
 * The Load helper writes the bytes, then calls ClearSlots, OpenManifest and LoadSlots in that
 * order. The tests check ManifestPath, the free and last slot queries, PutSlot growing the table,
 * exact-byte ContainsPath, EmptyManifest and a save that fails on a read-only file.
 */
#include "store/manifest.h"

#include <string>

#include "store/io_error.h"
#include "tests/support/temp_dir.h"

namespace {

// NumberedLines(2) gives "line1\r\nline2\r\n", so slot n holds "line" followed by n.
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
    // Slots are cleared before each load so nothing from an earlier Load in the same test remains.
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
  // "/" gives "//dorvane.dat" and "C:\" gives "C:\\dorvane.dat".
  EXPECT_EQ(ManifestPath(root), root + test::Sep() + "dorvane.dat");
}

TEST_F(ManifestTest, MissingManifestIsCreatedEmptyWithAllSlotsFree) {
  manifest_.ClearSlots();
  manifest_.OpenManifest(Dir());
  manifest_.LoadSlots();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "");
  EXPECT_EQ(manifest_.FirstFreeSlot(), 1);
}

// first_free is the expected FirstFreeSlot after loading, and saved is the expected file bytes
// after SaveSlots.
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

// In "EmptyLineBehindThe1000th", slot 1002 is empty and slot 1003 holds line1, so the first free
// slot is 1002 and the save drops the empty line. Lines after the Ctrl-Z are never loaded, so the
// save loses them. A lone CR splits "a" from "b\nc".
const LoadCase kLoadCases[] = {
    {"TwoLines", "a\r\nb\r\n", 3, "a\r\nb\r\n"},
    // A full table of the first thousand slots grows: the slot behind the last line is free.
    {"Exactly1000", NumberedLines(1000), 1001, NumberedLines(1000)},
    {"LinesPast1000AreKept", NumberedLines(1005), 1006, NumberedLines(1005)},
    {"EmptyLineBehindThe1000th", NumberedLines(1001) + "\r\n" + NumberedLines(1), 1002,
     NumberedLines(1001) + NumberedLines(1)},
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
  EXPECT_EQ(manifest_.Slot(1005), "line1005");
  EXPECT_TRUE(manifest_.IsFree(1006));
  EXPECT_EQ(manifest_.LastSlot(), 1005);
}

// The table grows wherever a path is put, a gap between filled slots included, and the save
// writes them in slot order.
TEST_F(ManifestTest, PutSlotFillsGapsAndSlotsPastTheEndInSlotOrder) {
  // Slots 2 and 3 start free. After puts at 5000, 3 and 2, the lowest free slot is 5, and after a
  // put at 5 it is 6. Freeing 3 makes it 3 again. The save skips slot 3 and the gap from 6 to
  // 4999.
  Load("a\r\n\r\n\r\nd\r\n");
  EXPECT_EQ(manifest_.FirstFreeSlot(), 2);
  manifest_.PutSlot(5000, "far");
  manifest_.PutSlot(3, "c");
  manifest_.PutSlot(2, "b");
  EXPECT_EQ(manifest_.LowestFreeSlot(), 5);
  manifest_.PutSlot(5, "e");
  EXPECT_EQ(manifest_.LowestFreeSlot(), 6);
  manifest_.PutSlot(3, {});
  EXPECT_EQ(manifest_.LowestFreeSlot(), 3);
  EXPECT_EQ(manifest_.LastSlot(), 5000);
  manifest_.SaveSlots();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "a\r\nb\r\nd\r\ne\r\nfar\r\n");
}

// The index behind ContainsPath follows every change of a slot: a path put after the first search
// is found, one whose slot was freed or given another path is not.
TEST_F(ManifestTest, ContainsPathFollowsEveryChange) {
  Load(NumberedLines(1200));
  EXPECT_TRUE(manifest_.ContainsPath("line1200"));
  EXPECT_FALSE(manifest_.ContainsPath("line1201"));
  manifest_.PutSlot(1201, "line1201");
  manifest_.PutSlot(7, {});
  manifest_.PutSlot(8, "eight");
  EXPECT_TRUE(manifest_.ContainsPath("line1201"));
  EXPECT_FALSE(manifest_.ContainsPath("line7"));
  EXPECT_FALSE(manifest_.ContainsPath("line8"));
  EXPECT_TRUE(manifest_.ContainsPath("eight"));
  manifest_.PutSlot(7, "line7");
  EXPECT_TRUE(manifest_.ContainsPath("line7"));
}

// One line of megabytes loads whole and is written back whole, the lines around it in place.
TEST_F(ManifestTest, AVeryLongLineLoadsWhole) {
  // 3 << 20 is 3145728 bytes in slot 2. The final "b" has no line end and gains CR LF on save.
  const std::string line(3 << 20, 'x');
  Load("a\r\n" + line + "\r\nb");
  EXPECT_EQ(manifest_.Slot(2).size(), line.size());
  EXPECT_EQ(manifest_.Slot(3), "b");
  manifest_.SaveSlots();
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "a\r\n" + line + "\r\nb\r\n");
}

TEST_F(ManifestTest, ContainsPathComparesBytesExactly) {
  const std::string path = Dir() + test::Sep() + "Texture.dds";
  Load(path + "\r\n");
  EXPECT_TRUE(manifest_.ContainsPath(path));
  EXPECT_FALSE(manifest_.ContainsPath(Dir() + test::Sep() + "texture.dds"));
  EXPECT_FALSE(manifest_.ContainsPath(Dir() + test::Sep() + test::Sep() + "Texture.dds"));
  // The empty string is not found, even though free slots are empty.
  EXPECT_FALSE(manifest_.ContainsPath(""));
  manifest_.PutSlot(7, "added");
  EXPECT_TRUE(manifest_.ContainsPath("added"));
  // A prefix of a stored path does not match.
  EXPECT_FALSE(manifest_.ContainsPath("adde"));
}

TEST_F(ManifestTest, EmptyManifestLeavesZeroBytes) {
  Load(NumberedLines(1005));
  // All 1005 lines are gone and the file has zero bytes.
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
    // The save raises code 5, and the file keeps its earlier bytes without the new slot 2.
    EXPECT_EQ(error.IoCode, 5);
  }
  EXPECT_EQ(test::ReadBytes(ManifestFile()), "a\r\n");
}

TEST_F(ManifestTest, ClearSlotsFreesEverySlot) {
  Load("a\r\nb\r\n");
  manifest_.ClearSlots();
  // After ClearSlots no path is found and slot 1 is free again.
  EXPECT_FALSE(manifest_.ContainsPath("a"));
  EXPECT_EQ(manifest_.LowestFreeSlot(), 1);
}

}  // namespace
