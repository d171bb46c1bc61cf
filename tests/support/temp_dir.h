#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test {

// The separator of the system the tests run on, as a string to build expected paths with.
std::string Sep();

// Plain file helpers for setting up and checking fixtures, independent of the code under test.
// ReadBytes fails the test when the file cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeDirectory(const std::string& path);
void SetReadOnly(const std::string& path, bool read_only);

// Makes the temporary directories of this process live in memory where the system offers that
// (/dev/shm), for tests that run an operation hundreds of times and are about the order of its
// steps, not about the disk: there the flushes of every manifest write would take most of the time.
void PreferTemporaryDirectoriesInMemory();

// A fresh directory for each test, removed with everything in it afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The directory itself, as the system reports it (no trailing separator).
  const std::string& Dir() const { return dir_; }
  // A path inside it: Dir(), the separator and the name.
  std::string PathOf(const std::string& name) const { return dir_ + Sep() + name; }

  // Writes a file inside the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes);
  std::string Read(const std::string& name) const { return ReadBytes(PathOf(name)); }
  std::string MakeDir(const std::string& name);

 private:
  std::string dir_;
};

// Puts the process's current directory back, when it goes, where it was when it was made.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard();
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;
  ~CurrentDirectoryGuard();

 private:
  std::string saved_;
};

// The path of a program built beside the running test, such as the file holder below.
std::string SupportProgram(const std::string& name);

// A file held open by a second process, for as long as this object lives.
class HeldFile {
 public:
  enum class Mode { kRead, kWrite };
  HeldFile(Mode mode, const std::string& path);
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

  // False when the second process could not open the file.
  bool Holding() const { return holding_; }

 private:
  void* pipe_ = nullptr;
  std::string marker_;
  bool holding_ = false;
};

}  // namespace test
