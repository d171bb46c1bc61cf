#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/handle.h"
#include "platform/result.h"

namespace platform {

// A file opened for reading, positioned at its first byte. Other handles may read the file
// meanwhile, but none may write or delete it; opening fails with kSharingViolation while another
// handle holds it for writing.
class FileReader {
 public:
  static Result<FileReader> Open(const std::string& path);

  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Reads up to `size` bytes; 0 bytes read means the end of the file.
  Result<std::size_t> Read(char* buffer, std::size_t size);
  Status Close();
  // The file's size when it was opened: a reader that meets the end before it has read that much
  // was cut short.
  std::uint64_t SizeAtOpen() const { return size_; }

 private:
  explicit FileReader(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
  std::uint64_t size_ = 0;
};

// Replaces the content of the file at a path, safely: the bytes go to a temporary file beside the
// target, and Commit flushes that file to the disk and renames it over the target. Until Commit
// succeeds the target keeps its earlier content; a writer given up without Commit (or whose Commit
// fails) removes its temporary file and leaves the target as it was. A missing target is created
// empty by Open.
//
// Open fails with kAccessDenied on a read-only file or a directory, and with kSharingViolation while
// any other handle holds the file.
class FileWriter {
 public:
  static Result<FileWriter> Open(const std::string& path);

  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();

  Status Write(const char* data, std::size_t size);
  // A Commit that fails before its rename leaves the target as it was; one whose rename was made
  // but whose flush of the directory failed leaves the new content at the target, not known to be
  // on the disk, and Replaced() then says so.
  Status Commit();
  bool Replaced() const { return replaced_; }

 private:
  FileWriter(std::string target, std::string temporary, std::intptr_t guard, std::intptr_t output)
      : target_(std::move(target)), temporary_(std::move(temporary)), guard_(guard), output_(output) {}
  void Abandon() noexcept;

  std::string target_;
  std::string temporary_;
  std::intptr_t guard_;   // the target itself, held against other handles until Commit
  std::intptr_t output_;  // the temporary file
  bool replaced_ = false;
};

}  // namespace platform
