#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <stdlib.h>

#include "platform/path_style.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace test {

std::string Sep() {
  return std::string(1, platform::NativeSeparator());
}

void PreferTemporaryDirectoriesInMemory() {
#ifndef _WIN32
  std::error_code error;
  if (fs::is_directory("/dev/shm", error)) ::setenv("TMPDIR", "/dev/shm", 1);
#endif
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
  std::error_code error;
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
  fs::permissions(path, write, read_only ? fs::perm_options::remove : fs::perm_options::add);
}

namespace {

void MakeAllWritable(const fs::path& root) {
  std::error_code error;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
  if (!fs::is_directory(fs::symlink_status(root, error))) return;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (!entry.is_symlink(error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
}

}  // namespace

void TempDirTest::SetUp() {
  std::random_device random;
  const auto base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("dorvane-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      // The directory as the system reports it once a program changes into it.
      dir_ = fs::canonical(candidate).string();
      return;
    }
  }
  FAIL() << "no temporary directory";
}

void TempDirTest::TearDown() {
  if (dir_.empty()) return;
  MakeAllWritable(dir_);
  std::error_code error;
  fs::remove_all(dir_, error);
}

std::string TempDirTest::Write(const std::string& name, const std::string& bytes) {
  const std::string path = PathOf(name);
  WriteBytes(path, bytes);
  return path;
}

std::string TempDirTest::MakeDir(const std::string& name) {
  const std::string path = PathOf(name);
  MakeDirectory(path);
  return path;
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(fs::current_path().string()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
  std::error_code error;
  fs::current_path(saved_, error);
}

std::string SupportProgram(const std::string& name) {
#ifdef _WIN32
  char buffer[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return (fs::path(buffer).parent_path() / (name + ".exe")).string();
#else
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
#endif
}

HeldFile::HeldFile(Mode mode, const std::string& path) {
  std::random_device random;
  marker_ = (fs::temp_directory_path() / ("dorvane-held-" + std::to_string(random()))).string();
  const std::string command = "\"" + SupportProgram("hold_file") + "\" " +
                              (mode == Mode::kRead ? "read" : "write") + " \"" + path + "\" \"" + marker_ +
                              "\"";
#ifdef _WIN32
  // cmd.exe /c drops the first and the last quote of a command that begins with one, so the
  // whole command goes in one more pair.
  pipe_ = _popen(("\"" + command + "\"").c_str(), "w");
#else
  pipe_ = popen(command.c_str(), "w");
#endif
  if (pipe_ == nullptr) return;
  // The holder writes the marker once the file is open, or ".failed" beside it when it is not.
  for (int i = 0; i < 1000; ++i) {
    if (Exists(marker_)) {
      holding_ = true;
      return;
    }
    if (Exists(marker_ + ".failed")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HeldFile::~HeldFile() {
  if (pipe_ == nullptr) return;
  // Closing the holder's input ends it, and with it the handle it held.
  auto* pipe = static_cast<FILE*>(pipe_);
#ifdef _WIN32
  _pclose(pipe);
#else
  pclose(pipe);
#endif
  std::error_code error;
  fs::remove(marker_, error);
  fs::remove(marker_ + ".failed", error);
}

}  // namespace test
