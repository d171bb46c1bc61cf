/*
 * Move operations and destructors for FileReader and FileWriter. A move takes over the other
 * object's handles and leaves it holding kNoHandle, plus an empty temporary path for a writer.
 * Move assignment first releases what this object held, and each destructor releases it too.
 */
#include "platform/file.h"

namespace platform {

FileReader::FileReader(FileReader&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = kNoHandle;
}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  // Without this guard, a self-move would close the handle it then copies.
  if (this != &other) {
    (void)Close();
    handle_ = other.handle_;
    size_ = other.size_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

FileReader::~FileReader() {
  (void)Close();
}

FileWriter::FileWriter(FileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      guard_(other.guard_),
      output_(other.output_),
      replaced_(other.replaced_) {
  other.temporary_.clear();
  other.guard_ = kNoHandle;
  other.output_ = kNoHandle;
}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    // This writer's uncommitted work is given up before the other's state replaces it.
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    guard_ = other.guard_;
    output_ = other.output_;
    replaced_ = other.replaced_;
    other.temporary_.clear();
    other.guard_ = kNoHandle;
    other.output_ = kNoHandle;
  }
  return *this;
}

FileWriter::~FileWriter() {
  Abandon();
}

}  // namespace platform
