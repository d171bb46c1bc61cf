// The writer's replacement on Windows, where no file can be moved over one that is open.
#include <windows.h>

#include <filesystem>

#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

class WriterTest : public test::TempDirTest {};

// A handle that only reads and shares writing does not keep the writer from opening the file, as
// Windows lets a write access share the file with it; but it keeps the replacement from taking
// its place, and the commit fails with the target as it was.
TEST_F(WriterTest, AReaderThatSharesWritingLetsTheWriterOpenButNotReplace) {
  const std::string path = Write("dorvane.dat", "earlier");
  const HANDLE reader = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  {
    auto writer = platform::FileWriter::Open(path);
    ASSERT_TRUE(writer.ok()) << writer.code();
    ASSERT_TRUE(writer->Write("new", 3).ok());
    EXPECT_EQ(writer->Commit().code(), platform::kAccessDenied);
  }
  ::CloseHandle(reader);
  EXPECT_EQ(test::ReadBytes(path), "earlier");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir())) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

}  // namespace
