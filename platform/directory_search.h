#pragma once

#include <cstdint>
#include <string>

#include "platform/handle.h"
#include "platform/result.h"

namespace platform {

// The end of a search's entries, as Windows reports it from its next-entry call.
inline constexpr int kNoMoreFiles = 18;

struct DirectoryEntry {
  std::string name;         // the entry's own name, without any directory part
  unsigned attributes = 0;  // platform::attributes (attributes.h)
};

// A search of the entries of one directory whose names match the last part of a pattern
// ("dir/*.*" or "dir/*" match every name). Entries come in the order the file system returns
// them, "." and ".." among them. The search's handle is released when the object goes.
//
// On POSIX systems: hidden is a name that begins with "."; directory is a directory after
// following a symbolic link; system is every entry that is neither a regular file nor a directory
// after following links (FIFOs, sockets, devices, dangling links); read-only is a file without
// its owner's write bit.
class DirectorySearch {
 public:
  // What the search must tell of each entry. kKind answers for directory, hidden and system alone
  // and may leave the read-only flag out: on POSIX systems that flag costs a call for each file,
  // which a caller that only sorts files from folders need not pay. Windows tells everything
  // either way.
  enum class Detail { kAll, kKind };

  // Begins the search and delivers its first entry. Fails with the system's code when the
  // directory cannot be searched, and with kFileNotFound when no entry matches.
  static Result<DirectorySearch> Begin(const std::string& pattern, Detail detail = Detail::kAll);

  DirectorySearch(DirectorySearch&& other) noexcept;
  DirectorySearch& operator=(DirectorySearch&& other) noexcept;
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  ~DirectorySearch();

  const DirectoryEntry& Entry() const { return entry_; }

  // Moves to the next entry; fails with kNoMoreFiles at the end.
  Status Next();

 private:
  DirectorySearch(std::intptr_t handle, std::string filter, Detail detail)
      : handle_(handle), filter_(std::move(filter)), detail_(detail) {}
  void Close() noexcept;

  std::intptr_t handle_;
  std::string filter_;  // the pattern's last part; empty when every name matches
  Detail detail_;
  DirectoryEntry entry_;
};

}  // namespace platform
