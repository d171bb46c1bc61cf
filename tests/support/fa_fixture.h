#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/lib_store.h"

// An FA directory with originals and two libs that replace some of them, and the promise the store
// makes over it, checked from the outside: for the tests that cut an operation off at any moment
// (injected faults, a full disk, kill -9) and for hostile input.
namespace test {

// One entry of a directory tree, links not followed.
struct TreeEntry {
  enum class Kind { kFile, kFolder, kLink } kind = Kind::kFile;
  std::string bytes;                       // a file's content, or where a link leads
  std::filesystem::file_time_type time{};  // a file's modification time

  bool operator==(const TreeEntry& other) const = default;
};
using Tree = std::map<std::string, TreeEntry>;  // path relative to the tree's root, '/'-separated

// Everything below a directory, recursively; empty when it is missing.
Tree Snapshot(const std::string& directory);
// The entries by which two trees differ, one a line; empty when they are equal.
std::string Differences(const Tree& expected, const Tree& actual);

// How many files of each kind the fixture has.
struct FixtureSize {
  int originals = 4;  // orig-0 ... in the FA directory; lib A replaces the first half, lib B the middle half
  int new_files = 2;  // a-new-0 ... in lib A; lib B has as many b-new-, and half of A's new names
  int file_bytes = 64;  // every file has about this many bytes, some a few times as many
  int read_only = 0;    // lib A's first files that are read-only, as a lib copied from a CD is
  // The libs are laid out in folders too: an original two folders deep that both replace, a new
  // file in a folder of FA's own, and new files three folders deep in folders FA lacks.
  bool tree = false;
};

// The operations a test drives on the fixture: an install of lib A into the original FA
// directory, an uninstall of lib A, and a change from lib A to lib B.
enum class Operation { kInstall, kUninstall, kChange };

// The FA directory and the two libs, built below a root directory.
class LibFixture {
 public:
  LibFixture(const std::string& root, const FixtureSize& size);

  const std::string& Fa() const { return fa_; }
  const std::vector<std::string>& LibA() const { return lib_a_; }
  const std::vector<std::string>& LibB() const { return lib_b_; }
  // The same files, each with its path relative to its lib's folder.
  const std::vector<TSourceItem>& LibAItems() const { return lib_a_items_; }
  const std::vector<TSourceItem>& LibBItems() const { return lib_b_items_; }
  const std::string& LibADirectory() const { return lib_a_directory_; }
  const std::string& LibBDirectory() const { return lib_b_directory_; }

  // The FA directory as it was before the first install: the originals.
  const Tree& Before() const { return before_; }

  // Puts the FA directory back as it was before the first install, whatever stands there.
  void Reset() const;

  // Lib A installed, as the uninstall and the change start from; nothing for the install.
  void InstallBefore(TLibStore& store, Operation operation) const;
  // Runs the operation and returns whether it reported a failure.
  bool Run(TLibStore& store, Operation operation) const;

  // What the store promises at any moment, also right after an operation was cut off: every
  // original is in its place or in the backup, byte for byte and with its time; the backup holds
  // nothing else; every other file in the FA directory is recorded in a manifest that can be read
  // (or is the temporary file of a recorded path or of the manifest, which goes with it). Returns
  // the broken promises, one a line; empty when all hold.
  std::string Violations() const;

  // After an uninstall that met no fault: the FA directory exactly as before the first install,
  // with an empty manifest beside the originals and no backup folder. Returns the differences.
  std::string DifferencesAfterCleanUninstall() const;

 private:
  void Build(const FixtureSize& size);

  std::string root_;
  std::string fa_;
  std::string lib_a_directory_;
  std::string lib_b_directory_;
  std::vector<std::string> lib_a_;
  std::vector<std::string> lib_b_;
  std::vector<TSourceItem> lib_a_items_;
  std::vector<TSourceItem> lib_b_items_;
  // The '/'-separated places below the FA directory that a lib's file goes to.
  std::set<std::string> lib_places_;
  Tree before_;
  std::map<std::string, std::string> original_bytes_;  // FA-relative name -> bytes
};

}  // namespace test
