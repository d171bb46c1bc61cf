/*
 * Builds an FA directory of originals and two lib folders below a root, snapshots the FA directory
 * as the baseline, and later judges the FA directory against that baseline. Snapshot turns a
 * directory into a Tree keyed by '/'-separated relative names, which Differences and Violations
 * compare, reporting one problem a line. The constructor runs Build, which fills before_,
 * lib_places_ and the item lists that every other method reads. Reset restores the baseline
 * between runs, InstallBefore and Run drive the store, and Violations or
 * DifferencesAfterCleanUninstall judge what the store left behind.
 */
#include "tests/support/fa_fixture.h"

#include <chrono>
#include <set>
#include <sstream>

#include "platform/file_system.h"
#include "platform/path.h"
#include "store/backup.h"
#include "store/exception.h"
#include "store/fingerprints.h"
#include "store/lib_store.h"
#include "tests/support/files.h"
#include "tests/support/separator.h"

namespace fs = std::filesystem;

namespace test {

namespace {

// The store's manifest and fingerprints files in the FA directory; Violations accepts them as new
// entries, and DifferencesAfterCleanUninstall expects both empty.
constexpr const char* kManifestName = "dorvane.dat";
constexpr const char* kFingerprintsName = "dorvane.sum";

// Repeats head, spaced, until bytes is reached, then cuts to exactly bytes, or to head's length
// when head is longer. For head "ab" and 6 bytes: "ab ab ab" cut to "ab ab ".
std::string Filled(const std::string& head, int bytes) {
  std::string text = head;
  while (static_cast<int>(text.size()) < bytes) text += " " + head;
  text.resize(static_cast<std::size_t>(std::max(bytes, static_cast<int>(head.size()))));
  return text;
}

// Some files are a few times as large, so that copies take different times.
int SizeOf(int i, int file_bytes) {
  // Indices 4, 9, 14 and so on get four times file_bytes.
  return i % 5 == 4 ? 4 * file_bytes : file_bytes;
}

// Files are shown by size and their first 24 bytes, with control characters turned to dots so a
// report line stays one line.
std::string Describe(const TreeEntry& entry) {
  switch (entry.kind) {
    case TreeEntry::Kind::kFolder:
      return "folder";
    case TreeEntry::Kind::kLink:
      return "link to " + entry.bytes;
    case TreeEntry::Kind::kFile:
      break;
  }
  std::string head = entry.bytes.substr(0, 24);
  for (char& c : head) {
    if (static_cast<unsigned char>(c) < 32) c = '.';
  }
  return "file of " + std::to_string(entry.bytes.size()) + " bytes \"" + head + "\"";
}

}  // namespace

Tree Snapshot(const std::string& directory) {
  Tree tree;
  std::error_code error;
  // Errors land in error instead of throwing, so a missing root gives an empty Tree;
  // symlink_status keeps a root that is a link from being followed.
  if (!fs::is_directory(fs::symlink_status(directory, error))) return tree;
  for (auto it = fs::recursive_directory_iterator(directory, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path& path = it->path();
    // generic_string gives '/' on every platform, the form Tree keys and lib_places_ share.
    const std::string name = fs::relative(path, directory).generic_string();
    const auto status = fs::symlink_status(path, error);
    TreeEntry entry;
    // Links are tested first and store their target, so a link to a file is never read as that
    // file.
    if (fs::is_symlink(status)) {
      entry.kind = TreeEntry::Kind::kLink;
      entry.bytes = fs::read_symlink(path, error).string();
    } else if (fs::is_directory(status)) {
      entry.kind = TreeEntry::Kind::kFolder;
    } else {
      entry.bytes = ReadBytes(path.string());
      // Only files carry a time, so a folder's own time changing never counts as a difference.
      entry.time = fs::last_write_time(path, error);
    }
    tree[name] = entry;
  }
  return tree;
}

// Walks expected for missing and changed names, then actual for new ones, each in sorted name
// order; " with another time" is added when the bytes are equal.
std::string Differences(const Tree& expected, const Tree& actual) {
  std::ostringstream out;
  for (const auto& [name, entry] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      out << "missing: " << name << " (" << Describe(entry) << ")\n";
    } else if (!(found->second == entry)) {
      out << "changed: " << name << ": " << Describe(entry) << " became " << Describe(found->second)
          << (found->second.bytes == entry.bytes ? " with another time" : "") << "\n";
    }
  }
  for (const auto& [name, entry] : actual) {
    if (expected.count(name) == 0) out << "new: " << name << " (" << Describe(entry) << ")\n";
  }
  return out.str();
}

LibFixture::LibFixture(const std::string& root, const FixtureSize& size)
    : root_(root),
      fa_(root + Sep() + "fa"),
      lib_a_directory_(root + Sep() + "lib-a"),
      lib_b_directory_(root + Sep() + "lib-b") {
  Build(size);
}

void LibFixture::Build(const FixtureSize& size) {
  // Originals get a time 400 days back, so a file the store rewrites now differs from its original
  // by time even when the bytes match.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  MakeDirectory(fa_);
  MakeDirectory(lib_a_directory_);
  MakeDirectory(lib_b_directory_);
  auto put = [](const std::string& path, const std::string& bytes) { WriteBytes(path, bytes); };

  for (int i = 0; i < size.originals; ++i) {
    const std::string name = "orig-" + std::to_string(i);
    put(fa_ + Sep() + name, Filled("original " + name, SizeOf(i, size.file_bytes)));
    fs::last_write_time(fa_ + Sep() + name, old_time);
  }
  // Files that no lib touches, one of them below a folder of FA's own.
  put(fa_ + Sep() + "user.sav", "the user's own");
  MakeDirectory(fa_ + Sep() + "maps");
  put(fa_ + Sep() + "maps" + Sep() + "m.map", "a map");

  auto lib_file = [&](const std::string& directory, std::vector<std::string>& list, const std::string& name,
                      const std::string& tag, int i) {
    const std::string path = directory + Sep() + name;
    put(path, Filled(tag + " " + name, SizeOf(i, size.file_bytes)));
    list.push_back(path);
  };
  // With n originals, lib A replaces orig-0 to orig-(n/2-1) and lib B the n/2 starting at n/4; for
  // n = 4, A takes orig-0 and orig-1, B orig-1 and orig-2, so orig-1 is replaced by both.
  const int n = size.originals;
  for (int i = 0; i < n / 2; ++i) lib_file(lib_a_directory_, lib_a_, "orig-" + std::to_string(i), "lib A", i);
  for (int j = 0; j < size.new_files; ++j)
    lib_file(lib_a_directory_, lib_a_, "a-new-" + std::to_string(j), "lib A", j);
  for (int i = n / 4; i < n / 4 + n / 2; ++i)
    lib_file(lib_b_directory_, lib_b_, "orig-" + std::to_string(i), "lib B", i);
  for (int j = 0; j < size.new_files; ++j)
    lib_file(lib_b_directory_, lib_b_, "b-new-" + std::to_string(j), "lib B", j);
  // Lib B also brings the first half of A's new names, so a change from A to B overwrites some of
  // A's new files instead of only removing them.
  for (int j = 0; j < size.new_files / 2; ++j)
    lib_file(lib_b_directory_, lib_b_, "a-new-" + std::to_string(j), "lib B", j);
  // At most read_only of lib A's files, in the order they were added, so the originals'
  // replacements come first.
  for (int k = 0; k < size.read_only && k < static_cast<int>(lib_a_.size()); ++k)
    SetReadOnly(lib_a_[k], true);
  // The flat item lists are made here; tree_file below appends its own items with their relative
  // paths.
  lib_a_items_ = FlatItems(lib_a_);
  lib_b_items_ = FlatItems(lib_b_);
  if (size.tree) {
    const std::string s = Sep();
    // orig-d sits two folders deep and both libs replace it; "made" is a folder FA lacks, so
    // installs must create it.
    MakeDirectory(fa_ + s + "maps" + s + "deep");
    put(fa_ + s + "maps" + s + "deep" + s + "orig-d", "original two folders deep");
    fs::last_write_time(fa_ + s + "maps" + s + "deep" + s + "orig-d", old_time);
    auto tree_file = [&](const std::string& directory, std::vector<std::string>& list,
                         std::vector<TSourceItem>& items, const std::string& relative, const std::string& tag) {
      const std::string path = directory + s + relative;
      fs::create_directories(fs::path(path).parent_path());
      put(path, Filled(tag + " " + relative, size.file_bytes));
      list.push_back(path);
      items.push_back({path, relative});
    };
    tree_file(lib_a_directory_, lib_a_, lib_a_items_, "maps" + s + "deep" + s + "orig-d", "lib A");
    tree_file(lib_a_directory_, lib_a_, lib_a_items_, "maps" + s + "a-tree", "lib A");
    tree_file(lib_a_directory_, lib_a_, lib_a_items_, "made" + s + "one" + s + "two" + s + "a-deep", "lib A");
    tree_file(lib_b_directory_, lib_b_, lib_b_items_, "made" + s + "one" + s + "b-deep", "lib B");
    tree_file(lib_b_directory_, lib_b_, lib_b_items_, "maps" + s + "deep" + s + "orig-d", "lib B");
  }
  // Collects every lib's relative place in '/' form, matching Snapshot's names whatever the native
  // separator.
  for (const auto* items : {&lib_a_items_, &lib_b_items_}) {
    for (const auto& item : *items) lib_places_.insert(fs::path(item.relative).generic_string());
  }

  // Taken last, after every original and its time is set, so the baseline is the fixture's final
  // state.
  before_ = Snapshot(fa_);
}

void LibFixture::Reset() const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fa_, error)) {
    // Write permission is added before each removal, so read-only copies a lib left can go.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(entry.path(), error);
  }
  // before_ is sorted by name, so a folder comes before what it holds; create_directories also
  // makes any parent. Each file gets its time back so a later Snapshot compares equal.
  for (const auto& [name, entry] : before_) {
    const std::string path = fa_ + Sep() + name;
    switch (entry.kind) {
      case TreeEntry::Kind::kFolder:
        fs::create_directories(path, error);
        break;
      case TreeEntry::Kind::kLink:
        fs::create_symlink(entry.bytes, path, error);
        break;
      case TreeEntry::Kind::kFile:
        WriteBytes(path, entry.bytes);
        fs::last_write_time(path, entry.time, error);
        break;
    }
  }
}

// Compares the FA directory now with before_, the files the manifest records and the fingerprints;
// a manifest or fingerprints that cannot be read is reported as a line instead of ending the
// check.
std::string LibFixture::Violations() const {
  std::ostringstream out;
  const Tree now = Snapshot(fa_);
  // Backup entries appear in the snapshot as the backup folder's name, a slash and the original's
  // name.
  const std::string backup = std::string(kBackupFolderName) + "/";

  std::set<std::string> recorded;
  try {
    TLibStore store;
    for (const auto& path : store.InstalledFiles(fa_)) recorded.insert(path);
  } catch (const Exception& failure) {
    out << "the manifest cannot be read: " << failure.Message() << "\n";
  }
  // recorded holds full native paths while Tree names use '/', so a name is converted before
  // lookup; a folder is recorded with a trailing separator.
  auto native = [](std::string name) {
    for (char& c : name) {
      if (c == '/') c = Sep()[0];
    }
    return name;
  };
  auto is_recorded = [&](const std::string& name) { return recorded.count(fa_ + Sep() + native(name)) != 0; };
  auto is_recorded_folder = [&](const std::string& name) {
    return recorded.count(fa_ + Sep() + native(name) + Sep()) != 0;
  };
  // A folder of the backup that holds the originals of a folder of FA's.
  auto holds_originals = [&](const std::string& folder) {
    // upper_bound gives the first name sorting after "folder/"; when it starts with "folder/",
    // before_ holds something inside that folder.
    const auto next = before_.upper_bound(folder + "/");
    return next != before_.end() && next->first.rfind(folder + "/", 0) == 0;
  };
  auto holds = [&](const std::string& name, const TreeEntry& entry) {
    const auto found = now.find(name);
    return found != now.end() && found->second == entry;
  };

  // An original counts as a lib's place when it is no folder and sits at the top level or at a
  // place a lib writes; any other original must stand unchanged.
  for (const auto& [name, entry] : before_) {
    const bool lib_place = entry.kind != TreeEntry::Kind::kFolder &&
                           (name.find('/') == std::string::npos || lib_places_.count(name) != 0);
    if (!lib_place) {
      if (!holds(name, entry)) out << "changed, though no lib touches it: " << name << "\n";
      continue;
    }
    // An original may be in its place, in the backup, or both; in neither it is lost.
    const bool in_place = holds(name, entry);
    const bool in_backup = holds(backup + name, entry);
    if (!in_place && !in_backup) out << "original lost: " << name << "\n";
    // The next uninstall would delete it, with nothing to put back.
    if (in_place && !in_backup && is_recorded(name))
      out << "original recorded as installed: " << name << "\n";
  }

  // Entries equal to the baseline are skipped; each other one is judged as a store file, a backup
  // entry, a new folder, a file in a subfolder, a temporary file or an installed file.
  for (const auto& [name, entry] : now) {
    if (before_.count(name) != 0 && holds(name, before_.at(name))) continue;
    if (name == kManifestName || name == kFingerprintsName) {
      if (entry.kind != TreeEntry::Kind::kFile) out << name << " is no file\n";
      continue;
    }
    if (name == kBackupFolderName) {
      if (entry.kind != TreeEntry::Kind::kFolder) out << "the backup folder is no folder\n";
      continue;
    }
    if (name.rfind(backup, 0) == 0) {
      const std::string original = name.substr(backup.size());
      // A backup folder passes when it mirrors a folder that held originals; a backup file must
      // equal an original in bytes and time.
      if (entry.kind == TreeEntry::Kind::kFolder && holds_originals(original)) continue;
      if (before_.count(original) == 0 || !(before_.at(original) == entry))
        out << "in the backup, but no original: " << original << " (" << Describe(entry) << ")\n";
      continue;
    }
    if (entry.kind == TreeEntry::Kind::kFolder) {
      // A folder an install made is recorded before it is made.
      if (before_.count(name) == 0 && !is_recorded_folder(name)) out << "new folder, not recorded: " << name << "\n";
      continue;
    }
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string own = name.substr(folder.size());
    // Below a folder, only a lib's place or a temporary name may be new; a top-level name falls
    // through to the manifest check.
    if (!folder.empty() && lib_places_.count(name) == 0 && !platform::IsLeftoverName(own)) {
      out << "new: " << name << "\n";
      continue;
    }
    if (platform::IsLeftoverName(own)) {
      // ".NAME.dorvane-tmp" stands in for NAME.
      const std::string target = folder + own.substr(1, own.size() - 1 - std::string(".dorvane-tmp").size());
      if (target != kManifestName && target != kFingerprintsName && !is_recorded(target))
        out << "temporary file of an unrecorded place: " << name << "\n";
      continue;
    }
    if (!is_recorded(name)) out << "installed but not recorded: " << name << " (" << Describe(entry) << ")\n";
  }

  // Every fingerprint is true: the place holds the very file that was noted, or nothing (an
  // uninstall cut off between deleting and writing the fingerprints again). A wrong one would keep
  // a lib's file aside as changed, or delete a changed one.
  try {
    TFingerprints fingerprints;
    fingerprints.Load(fa_);
    for (const auto& noted : fingerprints.Entries()) {
      // A failed look other than file or path not found is reported; not found is accepted, as the
      // comment below says.
      const auto standing = platform::StatusOf(noted.path);
      if (!standing) {
        // A folder the install made may have gone with it.
        if (standing.code() != platform::kFileNotFound && standing.code() != platform::kPathNotFound)
          out << "cannot look at a noted place: " << noted.path << "\n";
        continue;
      }
      if (const std::string change = DescribeChange(noted.fingerprint, *standing); !change.empty())
        out << "wrong fingerprint of " << noted.path << ": " << change << "\n";
      // noted.path is full and native; dropping fa_ and one separator gives the relative name, put
      // in '/' form because is_recorded converts it back.
      if (!is_recorded(fs::path(noted.path.substr(fa_.size() + 1)).generic_string()))
        out << "fingerprint of an unrecorded place: " << noted.path << "\n";
    }
  } catch (const Exception& failure) {
    out << "the fingerprints cannot be read: " << failure.Message() << "\n";
  }
  return out.str();
}

// Both store files are taken out of the snapshot after their checks, so Differences compares only
// the rest with before_; a backup folder left behind shows as new.
std::string LibFixture::DifferencesAfterCleanUninstall() const {
  Tree now = Snapshot(fa_);
  std::string differences;
  const auto manifest = now.find(kManifestName);
  if (manifest == now.end() || manifest->second.kind != TreeEntry::Kind::kFile) {
    differences += "no manifest\n";
  } else {
    if (!manifest->second.bytes.empty())
      differences += "the manifest is not empty: " + manifest->second.bytes + "\n";
    now.erase(manifest);
  }
  // The fingerprints of the files just deleted are gone with them.
  if (const auto fingerprints = now.find(kFingerprintsName); fingerprints != now.end()) {
    if (!fingerprints->second.bytes.empty())
      differences += "fingerprints left: " + fingerprints->second.bytes + "\n";
    now.erase(fingerprints);
  }
  return differences + Differences(before_, now);
}

// The uninstall and the change start with lib A installed; the install starts from the bare
// originals.
void LibFixture::InstallBefore(TLibStore& store, Operation operation) const {
  if (operation != Operation::kInstall) store.AddLib(fa_, lib_a_items_);
}

// Only the store's Exception counts as a reported failure; any other exception leaves Run and
// reaches the test.
bool LibFixture::Run(TLibStore& store, Operation operation) const {
  try {
    switch (operation) {
      case Operation::kInstall:
        store.AddLib(fa_, lib_a_items_);
        break;
      case Operation::kUninstall:
        store.UninstallLibs(fa_);
        break;
      case Operation::kChange:
        store.ChangeToNewLib(fa_, lib_b_items_);
        break;
    }
  } catch (const Exception&) {
    return true;
  }
  return false;
}

}  // namespace test
