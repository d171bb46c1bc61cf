#include "store/case_rule.h"

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/path_style.h"
#include "store/backup.h"
#include "store/fa_paths.h"
#include "store/io_error.h"
#include "store/name_case.h"

TWindowsCaseRule::TWindowsCaseRule(const std::string& fa_directory, bool case_counts)
    : fa_directory_(fa_directory), applies_(case_counts) {
  auto search = platform::DirectorySearch::Begin(fa_directory + platform::NativeSeparator() + "*",
                                                 platform::DirectorySearch::Detail::kKind);
  if (!search) {
    // Where the rule does not apply, the names only spare looks at places; each place is looked at
    // by itself then.
    if (search.code() == platform::kFileNotFound || !applies_) return;
    throw EInOutError(search.code(), fa_directory);
  }
  for (;;) {
    const std::string& name = search->Entry().name;
    if (!applies_) {
      // Every entry in any spelling stands at a place, the tool's own among them.
      if (name != "." && name != "..") names_.emplace(FoldedName(name), name);
      const auto next = search->Next();
      if (next.code() == platform::kNoMoreFiles) break;
      if (!next) return;
      continue;
    }
    // The manifest and the backup folder are the tool's own, and a writer's temporary file is
    // nobody's original.
    if (name != "." && name != ".." && name != kBackupFolderName && name != kManifestFileName &&
        !platform::IsLeftoverName(name)) {
      names_.emplace(FoldedName(name), name);
    }
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) break;
    if (!next) throw EInOutError(next.code(), fa_directory);
  }
  listed_ = true;
}

bool TWindowsCaseRule::Unlisted(std::string_view name) const {
  if (!listed_ || platform::IsLeftoverName(name)) return false;
  const auto [first, last] = names_.equal_range(FoldedName(name));
  // Where case does not count, the system finds an entry of the name in any spelling.
  if (!applies_) return first == last;
  for (auto it = first; it != last; ++it) {
    if (it->second == name) return false;
  }
  return true;
}

std::vector<TCasePair> CasePairs(const std::vector<std::string>& source_list) {
  std::map<std::string, std::string> earlier;
  std::vector<TCasePair> pairs;
  for (std::size_t k = 0; k < source_list.size(); ++k) {
    const std::string name = BareName(source_list[k]);
    const auto [first, inserted] = earlier.emplace(FoldedName(name), name);
    if (inserted || first->second == name) continue;
    pairs.push_back({k, TReason::SameNameInOtherCase(first->second)});
  }
  return pairs;
}

std::optional<TReason> TWindowsCaseRule::SameNameAsEarlier(std::string_view bare_name) {
  if (!applies_) return std::nullopt;
  const std::string folded = FoldedName(bare_name);
  const std::size_t hash = std::hash<std::string>{}(folded);
  const auto [first, last] = list_names_.equal_range(hash);
  for (auto earlier = first; earlier != last; ++earlier) {
    if (FoldedName(earlier->second) != folded) continue;
    if (earlier->second == bare_name) return std::nullopt;
    return TReason::SameNameInOtherCase(std::string(earlier->second));
  }
  list_names_.emplace(hash, bare_name);
  return std::nullopt;
}

std::vector<std::string> TWindowsCaseRule::OriginalsInOtherSpellings(
    const std::string& target, const std::function<bool(const std::string&)>& recorded) const {
  std::vector<std::string> originals;
  if (!applies_) return originals;
  const std::string name = BareName(target);
  const auto [first, last] = names_.equal_range(FoldedName(name));
  for (auto it = first; it != last; ++it) {
    if (it->second == name) continue;
    std::string path = TargetPath(fa_directory_, it->second);
    if (recorded(path)) continue;
    originals.push_back(std::move(path));
  }
  return originals;
}

TReasonOr<std::vector<std::string>> TWindowsCaseRule::KeepAll(
    const std::vector<std::string>& originals) const {
  using platform::attributes::kDirectory;
  using platform::attributes::kReparsePoint;
  // Every place is looked at first, so that nothing moves for a copy that fails anyway.
  std::vector<const std::string*> standing;
  for (const auto& original : originals) {
    const auto found = platform::AttributesOf(original);
    if (!found) {
      // Gone since the install began: nothing stands there any more.
      if (found.code() == platform::kFileNotFound) continue;
      return TReason::System(found.code());
    }
    if ((*found & kDirectory) != 0 && (*found & kReparsePoint) == 0)
      return TReason::System(platform::kAccessDenied);
    standing.push_back(&original);
  }
  std::vector<std::string> moved;
  for (const std::string* original : standing) {
    const TStep kept = KeepOriginal(fa_directory_, *original);
    if (kept) {
      moved.push_back(*original);
      continue;
    }
    // Nothing records these places yet, so they go back at once.
    bool all_back = true;
    for (const auto& back : moved) all_back = PutOriginalBack(fa_directory_, back).ok() && all_back;
    all_back = RemoveBackupFolderIfEmpty(fa_directory_).ok() && all_back;
    if (all_back) return kept.Failure();
    return kept.Failure().OriginalLeftInBackup();
  }
  return moved;
}
