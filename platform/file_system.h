#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// True when the system finds an entry of that path that is not a directory. Never fails: whatever
// cannot be found counts as missing.
bool FileExists(const std::string& path);

// The same test for a caller that must tell "not there" from "cannot tell": true for an entry
// that is not a directory, false when nothing stands there (kFileNotFound, kPathNotFound) or a
// directory does. Fails with the system's code when the entry cannot be looked at (a failing disk,
// a directory on the way that may not be searched).
//
// Windows: GetFileAttributesA; ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND are "not there".
Result<bool> FileFound(const std::string& path);

// Creates an empty file where nothing stands, exclusively: an entry that stands there (a file, a
// directory, a link) stays as it is and the call fails with kAlreadyExists. The new entry is on
// the disk when the call returns.
//
// Windows: CreateFileA with CREATE_NEW, its failure code as GetLastError gives it (ERROR_FILE_EXISTS
// for a file that stands there, which the call gives as kAlreadyExists).
Status CreateNewFile(const std::string& path);

// The attribute flags of the entry at a path (platform::attributes in attributes.h, numbered
// as Windows numbers them; kNormal alone when no other flag applies). On POSIX systems the flags
// follow DirectorySearch's rules, after following symbolic links; a link that leads nowhere is
// kSystem. A path that is itself a symbolic link also has kReparsePoint, as Windows reports a link
// or junction, so that a caller can refuse to work through one.
// Fails with kFileNotFound when the entry is missing in an existing directory, kPathNotFound when
// a directory on the way is missing or is a file, and with the system's code when the entry cannot
// be looked at (kAccessDenied for a directory on the way that may not be searched).
//
// Windows: GetFileAttributesA, its failure code as GetLastError gives it.
Result<unsigned> AttributesOf(const std::string& path);

// What stands at a path, as the entry itself: a link is reported as a link, wherever it leads.
struct FileStatus {
  enum class Kind { kFile, kFolder, kLink, kOther };  // kOther: a FIFO, socket or device
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;  // in bytes, for a file
  // The last-write time: nanoseconds since 1970 on POSIX systems, the FILETIME (100-nanosecond
  // ticks since 1601) on Windows. Only compared, never shown as a date.
  std::int64_t time = 0;
  // A file with the read-only attribute (POSIX: without its owner's write bit, as AttributesOf
  // reads it).
  bool read_only = false;

  bool operator==(const FileStatus& other) const = default;
};

// The status of the entry at a path. Fails as AttributesOf fails.
//
// POSIX: lstat; only a regular file is kFile. Windows: GetFileAttributesExA, which reports a link
// or junction itself (a reparse point is kLink), a directory is kFolder, a device kOther.
Result<FileStatus> StatusOf(const std::string& path);

// Copies a file to a target path, replacing a file that stands there, and keeps the source's
// attributes and modification time. Fails with kAccessDenied when the target is read-only or a
// directory, and with kSharingViolation while another handle holds the target, or holds the source
// for writing.
//
// With a watch, the POSIX copy tells it between its chunks (at most 64 MiB each; a clone is one
// step) how many bytes have arrived. When the watch answers false, the copy stops there, removes
// what it wrote (a file that stood at the target stays as it was) and fails with kCancelled. The
// Windows copy is one step and tells a watch nothing.
class CopyWatch {
 public:
  virtual bool Arrived(std::uint64_t bytes) = 0;

 protected:
  ~CopyWatch() = default;
};

// The outcome of a copy: done, or the code of its failure and the side it failed on. The source
// fails when it cannot be opened, held or read (it ended before its size, a read error); the
// target when it cannot be made, written (a full disk), closed or renamed into place. A failure that
// the system does not tell apart (of the kernel's own copy, or an injected fault) is the target's.
class [[nodiscard]] CopyStatus {
 public:
  enum class Side { kSource, kTarget };

  constexpr CopyStatus() = default;
  static constexpr CopyStatus Failure(int code, Side side) {
    if (code == kOk) detail::BrokenRule("a failure was made of the success code");
    return CopyStatus(code, side);
  }

  constexpr bool ok() const { return code_ == kOk; }
  constexpr explicit operator bool() const { return ok(); }
  constexpr int code() const { return code_; }
  // Only of a failure.
  constexpr Side side() const { return side_; }
  // The outcome for a caller that needs no side.
  constexpr operator Status() const { return ok() ? Status() : Status::Failure(code_); }  // NOLINT

 private:
  constexpr CopyStatus(int code, Side side) : code_(code), side_(side) {}
  int code_ = kOk;
  Side side_ = Side::kTarget;
};

// With `arrived`, a copy that is made also tells what it made, as StatusOf tells it of the target:
// the POSIX copy reads it from the copy's own descriptor before letting go of it, so that neither
// a second look at the path nor a file that another program put there since answers. Windows:
// StatusOf(target) once the copy is made. Set only where the copy succeeds; where the status
// cannot be read then, it holds that failure and the copy still succeeds.
CopyStatus CopyFileTo(const std::string& source, const std::string& target, CopyWatch* watch = nullptr,
                      Result<FileStatus>* arrived = nullptr);

// The size in bytes of the file at a path, links followed. Fails with the system's code; only for
// showing how far an operation has come, so it is no call that the fault seam counts.
Result<std::uint64_t> FileSizeOf(const std::string& path);

// Copies a file, as CopyFileTo does, to a target path where nothing stands, and never replaces:
// the target is created exclusively, so that an entry that came to stand there meanwhile (another
// program wrote it, a link was planted) stays as it is and the copy fails with kFileExists.
//
// Windows: CopyFileA(source, target, TRUE).
CopyStatus CopyFileToFreePlace(const std::string& source, const std::string& target,
                               CopyWatch* watch = nullptr, Result<FileStatus>* arrived = nullptr);

// Removes what a copy to `target`, or a safe write of it, leaves beside the target when it is cut
// off by a crash or a power cut: the temporary file that stands in for the target until it is
// complete (platform::LeftoverPathBeside in path.h; nothing where Windows' "~" name stands in, as
// that may be anyone's file). Done when there is none. Never touches the target itself.
Status RemoveLeftovers(const std::string& target);

// True when another handle holds the file at a path in the way that makes a move or a replacement
// of it fail with kSharingViolation (MoveFileTo's rule): a running program that has it open. A path
// that is missing, or that this user may not open (a read-only file, a directory), counts as not
// held, and the step that would replace it meets that itself. Fails with the system's code when
// the probe itself fails otherwise: what cannot be probed is never taken for free.
//
// Windows: CreateFileA without sharing fails with ERROR_SHARING_VIOLATION. POSIX systems: the
// lock that the handles of this system hold, looked for without waiting.
Result<bool> HeldOpen(const std::string& path);

// Deletes a file. Fails with kFileNotFound or kPathNotFound when it is missing, kAccessDenied when
// it is read-only or a directory, and kSharingViolation while another handle holds it. `looked` is
// what the caller's StatusOf of the path has just found, where it has one: a writable file found
// there is not looked at again (POSIX) before it is held and deleted, and whatever else stands
// there by now fails the deletion.
Status RemoveFile(const std::string& path, const FileStatus* looked = nullptr);

// Gives a file a new path on the same volume, as one step: afterwards the file is either still at
// its old path, untouched, or at its new one, never at both or neither and never as a copy. The
// move is on the disk when the call succeeds (POSIX: both directories flushed); where a flush
// fails, the file is moved back and the call fails with the flush's code. The
// file keeps its content, its modification time and its attributes; a read-only file may be
// moved and stays read-only. An existing entry at the target is never replaced.
//
// Fails, leaving both paths as they were:
// - kAlreadyExists when any entry (file or directory) stands at the target;
// - kFileNotFound / kPathNotFound when the source, or the target's directory, is missing;
// - kAccessDenied when the source is a directory (only files are moved) or access is refused;
// - kSharingViolation while another handle, of this process or another, holds the source open
//   for reading or for writing without sharing its deletion, as every handle of this system does:
//   a file that is still in use is not pulled from under its user. (On POSIX systems a handle
//   counts when it holds a lock, as those of this system do; locks there are advisory.)
// - kNotSameDevice when the target lies on another volume: the file is never copied instead.
//
// Windows: MoveFileExA(source, target, 0) - no MOVEFILE_REPLACE_EXISTING, no MOVEFILE_COPY_ALLOWED
// - after GetFileAttributesA has refused a directory source with kAccessDenied.
Status MoveFileTo(const std::string& source, const std::string& target);

// Moves a directory, or a link as the link it is, to a new path on the same volume, as one step
// and never replacing an existing entry, like MoveFileTo. Fails with kAccessDenied when the source
// is a file of another kind (MoveFileTo moves those), kAlreadyExists when any entry stands at the
// target, and with the codes of MoveFileTo otherwise.
//
// Windows: MoveFileExA(source, target, 0) for an entry with the directory or reparse-point
// attribute.
Status MoveFolderOrLinkTo(const std::string& source, const std::string& target);

// Gives a file the read-only attribute, or takes it away (POSIX: takes away or gives back its
// owner's write bit, the one AttributesOf reads, and leaves the other bits as they are). The file's
// content, its last-write time and its other attributes stay as they are, and setting what it has
// already changes nothing. Only a regular file: a directory is refused with kAccessDenied, and so
// is a symbolic link, which is never followed. Fails with kFileNotFound / kPathNotFound when it
// is missing.
//
// Windows: SetFileAttributesA with the entry's other attributes, after GetFileAttributesA has
// refused a directory or reparse point.
Status SetReadOnly(const std::string& path, bool read_only);

// Gives a folder the hidden attribute, so that lists of folders that leave out hidden ones (the
// directory trees, the system's own) leave it out too; its other attributes stay. A folder that
// has it already is left as it is. POSIX systems hide a name that begins with ".", and nothing
// changes there.
//
// Windows: SetFileAttributesA with the folder's other attributes and FILE_ATTRIBUTE_HIDDEN.
Status HideFolder(const std::string& path);

// Creates one directory; its parent must exist. Fails with kAlreadyExists when any entry (file or
// directory) stands at the path, kPathNotFound when the parent is missing, and kAccessDenied when
// the parent may not be written.
//
// Windows: CreateDirectoryA(path, nullptr).
Status MakeDirectory(const std::string& path);

// Removes a directory only when it is empty; never removes a file or anything inside a directory.
// Fails with kDirectoryNotEmpty when it holds any entry, kNotADirectory when the path names a
// file, kFileNotFound / kPathNotFound when it is missing.
//
// Windows: RemoveDirectoryA(path).
Status RemoveEmptyDirectory(const std::string& path);

// How far a chain of folder names below `directory` stands as folders of their own, each name
// looked up without following a link: `folders` leading names are folders; where that is not all
// of them, the next one is missing, or `blocked` when something else stands there (a link, a
// junction, a file). `directory` itself is taken as it is. Fails with the system's code when a name
// cannot be looked at.
//
// Linux: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else openat
// with O_NOFOLLOW name by name. Windows: GetFileAttributesA of each name, a reparse point in the way.
struct FolderChain {
  std::size_t folders = 0;
  bool blocked = false;
};
Result<FolderChain> WalkFolders(const std::string& directory, const std::vector<std::string>& names);

}  // namespace platform

namespace platform {

// Brings what was written before to the disk, so that a power cut afterwards loses none of it: the
// content of the files in `written` and every entry made, renamed or removed in `directory`. Fails
// with the system's code when the disk reports that some of it could not be written.
//
// Linux: syncfs on the directory's file system, one call for a whole install, which lets the disk
// write everything in one pass instead of waiting for it file by file; `written` is not needed.
// Windows: FlushFileBuffers on each file of `written` (a read-only one loses its protection while
// its handle is opened, and gets it back).
Status FlushToDisk(const std::string& directory, const std::vector<std::string_view>& written);

}  // namespace platform
