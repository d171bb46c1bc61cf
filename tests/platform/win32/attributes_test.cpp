// Windows' rules for read-only, hidden and system files, which the Win32 layer keeps also where
// Wine does not: Wine leaves the read-only rule to the Unix permissions, which root passes, and
// lets a file be created or copied over a hidden or a system one.
#include <windows.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

class AttributesTest : public test::TempDirTest {
 protected:
  std::string WriteWith(const std::string& name, const std::string& bytes, DWORD attributes) {
    const std::string path = Write(name, bytes);
    EXPECT_TRUE(::SetFileAttributesA(path.c_str(), attributes)) << path;
    return path;
  }
  std::size_t Entries() const {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir())) ++entries;
    return entries;
  }
};

struct AttributeCase {
  const char* name;
  DWORD attributes;
};

void PrintTo(const AttributeCase& c, std::ostream* os) {
  *os << c.name;
}

class WriterRefusalTest : public AttributesTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(WriterRefusalTest, RefusesTheFileAndLeavesItAsItWas) {
  const std::string path = WriteWith("dorvane.dat", "earlier", GetParam().attributes);
  // Wine adds the archive attribute to every file; the attributes are compared as they were set.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  EXPECT_EQ(platform::FileWriter::Open(path).code(), platform::kAccessDenied);
  EXPECT_EQ(test::ReadBytes(path), "earlier");
  EXPECT_EQ(::GetFileAttributesA(path.c_str()), attributes);
  EXPECT_EQ(Entries(), 1u) << "a temporary file was left behind";
}

const AttributeCase kRefusedByTheWriter[] = {
    {"ReadOnly", FILE_ATTRIBUTE_READONLY},
    {"Hidden", FILE_ATTRIBUTE_HIDDEN},
    {"System", FILE_ATTRIBUTE_SYSTEM},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriterRefusalTest, ::testing::ValuesIn(kRefusedByTheWriter),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributesTest, WriterReplacesAnArchiveFile) {
  const std::string path = WriteWith("dorvane.dat", "earlier", FILE_ATTRIBUTE_ARCHIVE);
  auto writer = platform::FileWriter::Open(path);
  ASSERT_TRUE(writer.ok()) << writer.code();
  ASSERT_TRUE(writer->Write("new", 3).ok());
  ASSERT_TRUE(writer->Commit().ok());
  EXPECT_EQ(test::ReadBytes(path), "new");
}

struct CopyCase {
  const char* name;
  DWORD source;
  DWORD target;
  int code;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.name;
}

class CopyAttributesTest : public AttributesTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyAttributesTest, CopiesOverTheTargetOnlyWhereWindowsDoes) {
  const auto& c = GetParam();
  const std::string source = WriteWith("source.dll", "new", c.source);
  const std::string target = WriteWith("target.dll", "earlier", c.target);
  EXPECT_EQ(platform::CopyFileTo(source, target).code(), c.code);
  EXPECT_EQ(test::ReadBytes(target), c.code == platform::kOk ? "new" : "earlier");
}

// A copy creates the target anew with the source's attributes: a hidden or system target only
// takes a source that carries the same attribute, a read-only one none.
const CopyCase kCopies[] = {
    {"OverArchive", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE, platform::kOk},
    {"OverReadOnly", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY, platform::kAccessDenied},
    {"OverHidden", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN, platform::kAccessDenied},
    {"OverSystem", FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_SYSTEM, platform::kAccessDenied},
    {"HiddenOverHidden", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN, platform::kOk},
    {"ReadOnlySourceOverArchive", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_ARCHIVE, platform::kOk},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyAttributesTest, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
