/*
 * Checks an FA directory and changes nothing. The first pass walks the record once per distinct
 * path, in its order, and fills the sets `seen` and `recorded_elsewhere`. The passes that follow
 * read those sets, so the record pass must run first. The later passes cover the backup's waiting
 * originals, then the kept changed versions, then the leftover temporary files. Each finding keeps
 * its formatted text together with the arguments it was made from.
 */
#include "store/verify.h"

#include <set>

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/path_style.h"
#include "store/backup.h"
#include "store/fa_paths.h"
#include "store/fingerprints.h"
#include "store/io_error.h"
#include "store/lib_store.h"
#include "store/messages.h"

namespace {

// A missing parent folder counts as a missing file, so neither case raises or is reported as
// unreadable.
bool IsMissing(int code) {
  return code == platform::kFileNotFound || code == platform::kPathNotFound;
}

// The full paths of the temporary files that cut-off writes left in a directory, in the order the
// directory lists them; none when it is missing.
std::vector<std::string> LeftoversIn(const std::string& directory) {
  std::vector<std::string> leftovers;
  // Asks for each entry's kind so that folders can be told apart from files.
  auto search = platform::DirectorySearch::Begin(directory + platform::NativeSeparator() + "*",
                                                 platform::DirectorySearch::Detail::kKind);
  if (!search) {
    // A directory that does not exist has no leftovers, which is not a failure; any other failure
    // raises.
    if (IsMissing(search.code())) return leftovers;
    throw EInOutError(search.code(), directory);
  }
  for (;;) {
    const auto& entry = search->Entry();
    if ((entry.attributes & platform::attributes::kDirectory) == 0 && platform::IsLeftoverName(entry.name))
      leftovers.push_back(directory + platform::NativeSeparator() + entry.name);
    const auto next = search->Next();
    // The end of the listing comes back as a failed `Next` with `kNoMoreFiles`, so it is tested
    // before any other failure raises.
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) throw EInOutError(next.code(), directory);
  }
  return leftovers;
}

}  // namespace

std::vector<TFinding> VerifyFaDirectory(TLibStore& store, const std::string& fa_directory) {
  using Kind = TFinding::Kind;
  std::vector<TFinding> findings;
  // Formats the message and also keeps the arguments as `names`, in the same order.
  auto found = [&](Kind kind, messages::TMessageText format, std::initializer_list<std::string> arguments) {
    findings.push_back({kind, messages::Format(format, arguments), std::vector<std::string>(arguments)});
  };

  const std::vector<std::string> recorded = store.InstalledFiles(fa_directory);
  TFingerprints fingerprints;
  fingerprints.Load(fa_directory);
  std::set<std::string> seen;
  // The folders that hold a recorded file, which are as the install left them.
  std::set<std::string> holding;
  // Built in full before the main loop, so a folder record is checked against files recorded after
  // it as well.
  for (const auto& path : recorded) {
    if (!IsFolderRecord(path)) holding.insert(platform::ParentDirectoryOf(path));
  }
  // The names recorded at another place: after the FA directory moved, its originals wait for them.
  std::set<std::string> recorded_elsewhere;
  for (const auto& path : recorded) {
    // A path recorded twice is checked only once, at its first place.
    if (!seen.insert(path).second) continue;
    if (IsFolderRecord(path) && NamesFolderInside(fa_directory, path)) {
      // Folder records end in a separator; for example, `C:\fa\maps\` becomes `C:\fa\maps` for the
      // file-system calls.
      const std::string folder = path.substr(0, path.size() - 1);
      const auto standing = platform::AttributesOf(folder);
      // A recorded folder that is gone gives no finding; only an unreadable one does.
      if (!standing) {
        if (!IsMissing(standing.code()))
          found(Kind::kUnreadable, messages::kFindingUnreadable, {path, messages::IoErrorMessage(standing.code())});
        continue;
      }
      const auto inner = holding.lower_bound(folder);
      // A held folder belongs to this one when it is the same folder or continues past it with a
      // separator. For example, `C:\fa\maps\new` counts for `C:\fa\maps`.
      const bool holds_recorded =
          inner != holding.end() && inner->compare(0, folder.size(), folder) == 0 &&
          (inner->size() == folder.size() || (*inner)[folder.size()] == platform::NativeSeparator());
      // A folder still standing with no recorded file in it was kept for other files.
      if (!holds_recorded) found(Kind::kFolderKept, messages::kFindingFolderKept, {folder});
      continue;
    }
    if (!NamesFileInside(fa_directory, path)) {
      found(Kind::kUnreadable, messages::kFindingUnreadable, {path, messages::kOutsideFaDirectoryRelocate});
      // The bare name lets an original in the backup be matched to a record at the old place.
      recorded_elsewhere.insert(BareName(path));
      continue;
    }
    const auto standing = platform::StatusOf(path);
    if (!standing) {
      if (IsMissing(standing.code())) {
        found(Kind::kMissing, messages::kFindingMissing, {path});
      } else {
        found(Kind::kUnreadable, messages::kFindingUnreadable,
              {path, messages::IoErrorMessage(standing.code())});
      }
      continue;
    }
    const TFingerprint* noted = fingerprints.Find(path);
    if (noted == nullptr) {
      found(Kind::kNoFingerprint, messages::kFindingNoFingerprint, {path});
      continue;
    }
    if (const std::string change = DescribeChange(*noted, *standing); !change.empty())
      found(Kind::kChanged, messages::kFindingChanged, {path, change});
  }

  for (const auto& target : WaitingOriginals(fa_directory)) {
    const std::string backup = BackupPathOf(fa_directory, target);
    // A recorded target means the original is waiting for it. A target recorded only by name
    // elsewhere points to relocate. Anything else is unclaimed.
    if (seen.count(target) != 0) {
      found(Kind::kOriginalWaiting, messages::kFindingOriginalWaiting, {target, backup});
    } else if (recorded_elsewhere.count(BareName(target)) != 0) {
      found(Kind::kOriginalUnclaimed, messages::kFindingOriginalRecordedElsewhere, {target, backup});
    } else {
      found(Kind::kOriginalUnclaimed, messages::kFindingOriginalUnclaimed, {target, backup});
    }
  }
  for (const auto& version : KeptChangedVersions(fa_directory))
    found(Kind::kKeptVersion, messages::kFindingKeptVersion, {version});
  // The FA directory's leftovers come first, then the backup folder's.
  for (const auto& directory : {fa_directory, BackupFolderPath(fa_directory)}) {
    for (const auto& leftover : LeftoversIn(directory))
      found(Kind::kLeftover, messages::kFindingLeftover, {leftover});
  }
  return findings;
}
