#pragma once

#include <string>
#include <string_view>
#include <vector>

// The FA directory's own entries and the places of a lib's files in it. Every path is formed by
// appending the separator and a name without looking at how the directory ends, so that at a root
// the separator stands doubled, which the system accepts like one; the manifest records the paths
// so formed, byte for byte.

// The names the tool keeps for itself beside a lib's files: the manifest, the fingerprints, and
// the folder of the originals an install replaced. A lib file named like the last two is refused;
// one named like the manifest fails its copy, as the copy onto any held file does.
inline constexpr const char* kManifestFileName = "dorvane.dat";
inline constexpr const char* kFingerprintFileName = "dorvane.sum";
// Each original waits under its bare name until the uninstall puts it back. The first original
// kept under a name is never replaced, so the folder holds the file that stood there before any
// lib.
inline constexpr const char* kBackupFolderName = "dorvane.bak";
// A file that changed after its install is kept in this folder of the backup, never taken for an
// original. A lib file named "changed" may keep its original under the same name; while that
// original waits, no changed version can be kept, and while changed versions wait, no original of
// that name is taken (neither is ever replaced).
inline constexpr const char* kChangedFolderName = "changed";

// One file of a lib: its full path, and its path relative to the lib's folder, which is where it
// goes below the FA directory. A flat lib's files are relative by their bare names alone.
struct TSourceItem {
  std::string path;
  std::string relative;
};

// The items of a flat source list: each file by its bare name.
std::vector<TSourceItem> FlatItems(const std::vector<std::string>& source_list);

// The part of a source path behind its last separator, or the whole path when it has none.
std::string BareName(const std::string& source_path);

// Where a source file is installed: the FA directory, the separator and the bare name.
std::string TargetPath(const std::string& fa_directory, const std::string& source_path);
// Where a file of a lib goes by its path relative to the lib's folder: the FA directory, the
// separator and that path. For a bare name the same as TargetPath.
std::string PlacePath(const std::string& fa_directory, const std::string& relative_path);
// The part of a place behind the FA directory and its separator; the bare name of a path that does
// not begin with them.
std::string RelativePathOf(const std::string& fa_directory, const std::string& place);
// The names of a relative path, split at the system's separator (never at the second byte of a
// double-byte character of the system's code page).
std::vector<std::string> ComponentsOf(std::string_view relative_path);

// A folder that an install created is recorded by its path and one separator behind it (a
// character of its own, not the second byte of a double-byte one), a line that
// an older version's uninstall takes for a file and fails to delete.
bool IsFolderRecord(std::string_view recorded);
std::string FolderRecord(const std::string& folder_path);

std::string ManifestPath(const std::string& fa_directory);
std::string FingerprintsPath(const std::string& fa_directory);
std::string BackupFolderPath(const std::string& fa_directory);
// Where the original of a target path waits: the backup folder, the separator, its path relative
// to the FA directory (the bare name of a file directly inside it).
std::string BackupPathOf(const std::string& fa_directory, const std::string& target_path);
// dorvane.bak, the separator, "changed".
std::string ChangedFolderPath(const std::string& fa_directory);
