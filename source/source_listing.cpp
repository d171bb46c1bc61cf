#include "source/source_listing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "platform/collation.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/directory_search.h"
#include "platform/path_style.h"

std::string JoinPath(const std::string& directory, const std::string& name, char separator,
                     const platform::LeadByteTable& lead_bytes) {
  if (directory.empty() || lead_bytes.EndsWithCharacter(directory, separator)) return directory + name;
  return directory + separator + name;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return JoinPath(directory, name, platform::NativeSeparator(), platform::SystemLeadBytes());
}

namespace {

// Hidden, system, volume-label and directory entries are passed over; everything else is a file to
// install, read-only and archive ones included.
constexpr unsigned kSkipped = platform::attributes::kHidden | platform::attributes::kSystem |
                              platform::attributes::kVolumeLabel | platform::attributes::kDirectory;

// The files of one folder, by the flat rule, and its subfolders that a tree listing enters: not
// hidden or system, and no link or junction (followed, it could lead out of the lib or round in a
// circle). The subfolders in the order the directory trees show them.
struct TFolderEntries {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// Reads one folder into `read`; how the search ended, as ListSourceFilesTellingEnd tells it.
platform::Status ReadFolder(const std::string& directory, TFolderEntries& read) {
  auto search =
      platform::DirectorySearch::Begin(JoinPath(directory, "*.*"), platform::DirectorySearch::Detail::kKind);
  if (!search) return search.code() == platform::kFileNotFound ? platform::Status() : platform::Status::Failure(search.code());
  constexpr unsigned kFolderSkipped =
      platform::attributes::kHidden | platform::attributes::kSystem | platform::attributes::kReparsePoint;
  std::vector<std::pair<std::string, std::string>> folders;
  for (;;) {
    const auto& entry = search->Entry();
    if ((entry.attributes & kSkipped) == 0) {
      read.files.push_back(JoinPath(directory, entry.name));
    } else if ((entry.attributes & platform::attributes::kDirectory) != 0 &&
               (entry.attributes & kFolderSkipped) == 0 && entry.name != "." && entry.name != "..") {
      std::string path = JoinPath(directory, entry.name);
      // A search reports a link to a folder as the folder it leads to; the entry itself tells.
      const auto itself = platform::AttributesOf(path);
      if (!itself) return platform::Status::Failure(itself.code());
      if ((*itself & platform::attributes::kReparsePoint) == 0)
        folders.emplace_back(platform::SortKey(entry.name, platform::LetterCase::kIgnored), std::move(path));
    }
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) return next;
  }
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& folder : folders) read.folders.push_back(std::move(folder.second));
  return platform::Status();
}

platform::Status ListTree(const std::string& directory, TStrings& target) {
  TFolderEntries read;
  const platform::Status ended = ReadFolder(directory, read);
  for (const auto& file : read.files) target.Add(file);
  if (!ended) return ended;
  for (const auto& folder : read.folders) {
    if (const auto inner = ListTree(folder, target); !inner) return inner;
  }
  return platform::Status();
}

std::size_t CountFolders(const std::string& directory) {
  TFolderEntries read;
  (void)ReadFolder(directory, read);
  std::size_t count = 0;
  for (const auto& folder : read.folders) count += 1 + CountFolders(folder);
  return count;
}

}  // namespace

void ListSourceTree(const std::string& source_directory, TStrings& target) {
  (void)ListSourceTreeTellingEnd(source_directory, target);
}

platform::Status ListSourceTreeTellingEnd(const std::string& source_directory, TStrings& target) {
  const TStringsUpdate update(target);
  target.Clear();
  return ListTree(source_directory, target);
}

std::size_t CountSubfolders(const std::string& source_directory) {
  return CountFolders(source_directory);
}

std::size_t CountFoldersInside(const std::string& source_directory) {
  TFolderEntries read;
  (void)ReadFolder(source_directory, read);
  return read.folders.size();
}

std::string RelativeToSource(const std::string& source_directory, const std::string& path) {
  const std::string prefix = JoinPath(source_directory, std::string());
  if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
  return platform::FileNameOf(path);
}

void ListSourceFiles(const std::string& source_directory, TStrings& target) {
  (void)ListSourceFilesTellingEnd(source_directory, target);
}

platform::Status ListSourceFilesTellingEnd(const std::string& source_directory, TStrings& target) {
  const TStringsUpdate update(target);
  target.Clear();
  auto search = platform::DirectorySearch::Begin(JoinPath(source_directory, "*.*"),
                                                 platform::DirectorySearch::Detail::kKind);
  if (!search) return search.code() == platform::kFileNotFound ? platform::Status() : platform::Status::Failure(search.code());
  // The search is released when it goes out of scope, also when the target raises.
  for (;;) {
    const auto& entry = search->Entry();
    if ((entry.attributes & kSkipped) == 0) target.Add(JoinPath(source_directory, entry.name));
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) return platform::Status();
    if (!next) return next;
  }
}
