#include "store/relocate.h"

#include <unordered_set>
#include <utility>

#include "platform/attributes.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/result.h"
#include "store/fa_paths.h"
#include "store/fingerprints.h"
#include "store/line_file.h"
#include "store/messages.h"
#include "store/name_case.h"
#include "store/reason.h"

namespace {

// The directory a recorded path names its file in, as the path was formed: everything before the
// separator in front of its bare name. Empty when the path has no separator.
std::string DirectoryPart(const std::string& path) {
  const std::string name = BareName(path);
  if (name.size() >= path.size()) return std::string();
  return path.substr(0, path.size() - name.size() - 1);
}

// A relocation from its plan to the rewritten record, one step a method.
class TRelocate {
 public:
  TRelocate(TManifest& manifest, const std::string& fa_directory)
      : manifest_(manifest), fa_directory_(fa_directory) {}

  // Reads the record; false when there is none.
  bool Load() { return manifest_.ReadExisting(fa_directory_); }

  // Every path outside, its new place, and the refusals.
  void Plan() {
    std::vector<TOutside> outside;
    manifest_.ForEachFilled([&](int slot, std::string_view recorded) {
      const std::string path(recorded);
      if (NamesFileInside(fa_directory_, path) || NamesFolderInside(fa_directory_, path)) {
        inside_.insert(path);
        return;
      }
      const bool folder = IsFolderRecord(path);
      std::string entry = folder ? path.substr(0, path.size() - 1) : path;
      const std::string directory = DirectoryPart(entry);
      if (directory.empty() || !NamesFileInside(fa_directory_, TargetPath(fa_directory_, entry)))
        throw Exception(messages::Format(messages::kRelocateNoFileInDirectory, {path}));
      // A folder of the FA directory is no earlier place of it: its files would be taken for
      // those of the same name beside them.
      if (WithinFaDirectory(directory))
        throw Exception(messages::Format(messages::kRelocateWithinFaDirectory, {path}));
      outside.push_back({slot, path, std::move(entry), folder});
    });
    if (outside.empty()) return;
    const std::string old_directory = OldDirectory(outside);
    for (const auto& record : outside) {
      const std::string relative = record.entry.substr(old_directory.size() + 1);
      std::string target = PlacePath(fa_directory_, relative);
      if (record.folder) target = FolderRecord(target);
      if (record.folder ? !NamesFolderInside(fa_directory_, target) : !NamesFileInside(fa_directory_, target))
        throw Exception(messages::Format(messages::kRelocateNoFileInDirectory, {record.path}));
      planned_.push_back({record.slot, {record.path, target}});
    }
    for (const auto& record : outside) {
      if (!record.folder) RefuseWhileStillThere(old_directory, record.path);
    }
  }

  std::vector<TRelocation> Relocations() const {
    std::vector<TRelocation> relocations;
    for (const auto& planned : planned_) relocations.push_back(planned.second);
    return relocations;
  }

  // The fingerprints go first to the new paths, beside the old ones: whenever the record names a
  // path, its fingerprint is there, and each one stays true.
  void NoteFingerprintsAtNewPlaces() {
    LoadFingerprints();
    bool any = false;
    for (const auto& [slot, relocation] : planned_) {
      if (const TFingerprint* noted = fingerprints_.Find(relocation.from)) {
        const TFingerprint copy = *noted;
        fingerprints_.Put(relocation.to, copy);
        any = true;
      }
    }
    if (any) fingerprints_.Save(fa_directory_);
  }

  void RewriteRecord() {
    std::unordered_set<std::string> recorded = inside_;
    for (const auto& [slot, relocation] : planned_) {
      // The same file recorded twice, before and after the move, is one file.
      const bool already = !recorded.insert(relocation.to).second;
      manifest_.PutSlot(slot, already ? std::string_view() : std::string_view(relocation.to));
    }
    TLineFileScope open_manifest(manifest_.File());
    manifest_.SaveSlots();
  }

  // The last step, which also finishes a relocation cut off before it: the record names no path
  // outside the FA directory any more, so a fingerprint of one notes nothing. Until then the
  // fingerprints name both places, and every operation reads a whole record from the two files
  // whichever step was the last to reach the disk.
  void ForgetOldFingerprints() {
    if (!fingerprints_loaded_) LoadFingerprints();
    if (fingerprints_.RemoveIf([&](const std::string& path) {
          return !NamesFileInside(fa_directory_, path) && !manifest_.ContainsPath(path);
        }))
      fingerprints_.Save(fa_directory_);
  }

 private:
  // A recorded path outside the FA directory: a file's, or a folder's (`entry` without the
  // record's trailing separator).
  struct TOutside {
    int slot;
    std::string path;
    std::string entry;
    bool folder;
  };

  // The directory the FA directory stood in when the outside records were made. A flat record
  // names its file directly in it; a lib's folders put records deeper, so the place is one of the
  // directories that all the records lie in. It is the one at which the recorded files and folders
  // stand in the FA directory now, by their paths relative to it; with several such places, or
  // none and the records not all in one directory, the old place cannot be told and nothing is
  // rewritten.
  std::string OldDirectory(const std::vector<TOutside>& outside) const {
    std::string common = DirectoryPart(outside.front().entry);
    bool one_directory = !outside.front().folder;
    const auto below = [](const std::string& entry, const std::string& directory) {
      return entry.size() > directory.size() + 1 && entry.compare(0, directory.size(), directory) == 0 &&
             entry[directory.size()] == platform::NativeSeparator();
    };
    for (const auto& record : outside) {
      if (record.folder || DirectoryPart(record.entry) != DirectoryPart(outside.front().entry)) one_directory = false;
      while (!common.empty() && !below(record.entry, common)) common = DirectoryPart(common);
    }
    // A look at a sample of the records tells the places apart; every record need not be asked.
    constexpr std::size_t kLooked = 256;
    std::vector<std::string> best;
    std::size_t best_found = 0;
    for (std::string candidate = common; !candidate.empty(); candidate = DirectoryPart(candidate)) {
      std::size_t found = 0;
      for (std::size_t i = 0; i < outside.size() && i < kLooked; ++i) {
        const std::string place = PlacePath(fa_directory_, outside[i].entry.substr(candidate.size() + 1));
        const auto standing = platform::AttributesOf(place);
        if (standing && ((*standing & platform::attributes::kDirectory) != 0) == outside[i].folder) ++found;
      }
      if (found == 0 || found < best_found) continue;
      if (found > best_found) best.clear();
      best_found = found;
      best.push_back(candidate);
    }
    if (best.size() == 1) return best.front();
    if (best.size() > 1)
      throw Exception(messages::Format(messages::kRelocateOldPlaceAmbiguous, {best[0], best[1]}));
    // Nothing recorded stands in the FA directory: a flat record still gives its one directory.
    if (one_directory) return DirectoryPart(outside.front().entry);
    for (const auto& record : outside) {
      const std::string directory = DirectoryPart(record.entry);
      if (!record.folder && directory != DirectoryPart(outside.front().entry))
        throw Exception(messages::Format(messages::kRelocateSeveralDirectories,
                                         {DirectoryPart(outside.front().entry), directory}));
    }
    throw Exception(messages::Format(messages::kRelocateOldPlaceUnknown, {fa_directory_}));
  }

  bool WithinFaDirectory(const std::string& directory) const {
    const std::string start = fa_directory_ + platform::NativeSeparator();
    if (directory.size() < start.size()) return false;
    const std::string head = directory.substr(0, start.size());
    // Windows finds a folder whatever the letter case it is named in.
    if (platform::NativePathStyle() == platform::PathStyle::kWindows)
      return FoldedName(head) == FoldedName(start);
    return head == start;
  }

  // A recorded file that still stands at its old place is the file the record names: rewriting its
  // path would lose it for the uninstall.
  static void RefuseWhileStillThere(const std::string& old_directory, const std::string& path) {
    const auto status = platform::StatusOf(path);
    if (status) throw Exception(messages::Format(messages::kRelocateStillThere, {old_directory, path}));
    if (status.code() == platform::kFileNotFound || status.code() == platform::kPathNotFound) return;
    throw Exception(
        messages::Format(messages::kRelocateCannotLook, {path, TReason::System(status.code()).Text()}));
  }

  TManifest& manifest_;
  const std::string& fa_directory_;
  std::unordered_set<std::string> inside_;
  std::vector<std::pair<int, TRelocation>> planned_;
  void LoadFingerprints() {
    fingerprints_.Load(fa_directory_);
    fingerprints_loaded_ = true;
  }

  TFingerprints fingerprints_;
  bool fingerprints_loaded_ = false;
};

}  // namespace

std::vector<TRelocation> RelocateFaDirectory(TLibStore& store, const std::string& fa_directory,
                                             bool dry_run) {
  std::vector<TRelocation> relocations;
  store.WithLock(fa_directory, [&](TManifest& manifest) {
    TRelocate relocate(manifest, fa_directory);
    if (!relocate.Load()) return;
    relocate.Plan();
    relocations = relocate.Relocations();
    if (dry_run) return;
    if (!relocations.empty()) {
      relocate.NoteFingerprintsAtNewPlaces();
      relocate.RewriteRecord();
    }
    relocate.ForgetOldFingerprints();
  });
  return relocations;
}
