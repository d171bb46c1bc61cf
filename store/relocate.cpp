#include "store/relocate.h"

#include <unordered_set>
#include <utility>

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
    std::string old_directory;
    manifest_.ForEachFilled([&](int slot, std::string_view recorded) {
      const std::string path(recorded);
      if (NamesFileInside(fa_directory_, path)) {
        inside_.insert(path);
        return;
      }
      const std::string directory = DirectoryPart(path);
      const std::string target = TargetPath(fa_directory_, path);
      if (directory.empty() || !NamesFileInside(fa_directory_, target))
        throw Exception(messages::Format(messages::kRelocateNoFileInDirectory, {path}));
      // A folder of the FA directory is no earlier place of it: its files would be taken for
      // those of the same name beside them.
      if (WithinFaDirectory(directory))
        throw Exception(messages::Format(messages::kRelocateWithinFaDirectory, {path}));
      if (old_directory.empty()) old_directory = directory;
      if (directory != old_directory)
        throw Exception(messages::Format(messages::kRelocateSeveralDirectories, {old_directory, directory}));
      planned_.push_back({slot, {path, target}});
    });
    for (const auto& [slot, relocation] : planned_) RefuseWhileStillThere(old_directory, relocation.from);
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
