#pragma once

#include <string>
#include <vector>

class TLibStore;

// One thing a check of an FA directory found, with its line of text.
struct TFinding {
  enum class Kind {
    kMissing,            // a recorded file is gone
    kChanged,            // a recorded file changed after its install
    kNoFingerprint,      // a recorded file without a fingerprint: whether it changed cannot be told
    kUnreadable,         // a recorded place that cannot be looked at, or that lies outside
    kOriginalWaiting,    // an original waits in the backup for its recorded place
    kOriginalUnclaimed,  // an original waits for a place that nothing records
    kKeptVersion,        // a changed version kept in the backup
    kLeftover,           // a temporary file that a cut-off write left behind
    kFolderKept,         // a folder an install made, which its uninstall left since it holds other files
  };
  Kind kind;
  std::string text;
  // The paths and words the text was made of, for a caller that shows them apart.
  std::vector<std::string> names;

  // Whether it is part of what the tool leaves: an original waiting for its recorded place, a
  // changed version kept aside. Everything else differs from what the tool left.
  bool AsTheToolLeftIt() const { return kind == Kind::kOriginalWaiting || kind == Kind::kKeptVersion; }
};

// Looks at an FA directory and changes nothing: every recorded file against its fingerprint, the
// originals and changed versions in the backup, the temporary files left beside the files of the
// FA directory and of the backup. Findings in this order: the recorded files in the manifest's
// order, the originals, the kept versions, the leftovers. Raises as InstalledFiles and
// WaitingOriginals do when the manifest or the backup cannot be read.
std::vector<TFinding> VerifyFaDirectory(TLibStore& store, const std::string& fa_directory);
