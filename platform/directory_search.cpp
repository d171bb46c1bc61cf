/*
 * Moving a search hands its handle over and leaves the source with kNoHandle, so only one object's
 * Close releases the handle.
 */
#include "platform/directory_search.h"

namespace platform {

DirectorySearch::DirectorySearch(DirectorySearch&& other) noexcept
    : handle_(other.handle_),
      filter_(std::move(other.filter_)),
      detail_(other.detail_),
      entry_(std::move(other.entry_)) {
  other.handle_ = kNoHandle;
}

DirectorySearch& DirectorySearch::operator=(DirectorySearch&& other) noexcept {
  if (this != &other) {
    // Releases this object's own search before taking the other's, so that its handle is not lost.
    Close();
    handle_ = other.handle_;
    filter_ = std::move(other.filter_);
    detail_ = other.detail_;
    entry_ = std::move(other.entry_);
    other.handle_ = kNoHandle;
  }
  return *this;
}

DirectorySearch::~DirectorySearch() {
  Close();
}

}  // namespace platform
