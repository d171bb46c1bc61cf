/*
 * Small file helpers for fixtures built on std::filesystem and streams, reporting failures through
 * googletest rather than throwing; ReadBytes and WriteBytes move raw bytes, binary mode keeping
 * line ends as they are.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace test {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // ASSERT_TRUE returns from this function only, so the calling test goes on.
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  std::error_code error;
  // symlink_status, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(path, error));
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

void MakeDirectory(const std::string& path) {
  std::error_code error;
  ASSERT_TRUE(fs::create_directories(path, error)) << path << ": " << error.message();
}

void SetReadOnly(const std::string& path, bool read_only) {
  const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Only the write bits change; read and execute bits stay as they are.
  fs::permissions(path, write, read_only ? fs::perm_options::remove : fs::perm_options::add);
}

}  // namespace test
