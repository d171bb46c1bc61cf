#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/reason.h"

// What an install, an uninstall or a change does, file by file, worked out before it changes
// anything. The install carries out the plan it made; a dry run shows it and stops there.
enum class TPlanAction {
  kCopy,          // the lib's file goes to a free place
  kReplace,       // the lib's file replaces a lib's own file (recorded, or listed earlier)
  kKeepOriginal,  // the original there is moved into dorvane.bak, then replaced
  kRefuse,        // the file is not installed: `reason`
  kDelete,        // the recorded file is deleted
  kRestore,       // the original waiting in dorvane.bak (`source`) goes back to its place
  kKeep,          // the recorded file or the original stays where it is: `reason`
  kGone,          // the recorded file is missing already; its record goes
  kMakeFolder,    // a folder on the way is missing; the install makes it and records it
  kRemoveFolder,  // a folder the install made is empty once its files are deleted, and goes
};

// The name a script reads: "copy", "replace", "keep-original", "refuse", "delete", "restore",
// "keep", "gone", "make-folder", "remove-folder".
const char* ActionName(TPlanAction action);

struct TPlanStep {
  TPlanAction action = TPlanAction::kCopy;
  std::string path{};       // the place in the FA directory
  std::string source{};     // the lib's file of an install, the waiting original of a restore
  std::uint64_t bytes = 0;  // the lib file's size; for a deletion, the size that becomes free
  std::optional<TReason> reason{};
  // A changed file kept aside is no failure; its reason is the change, already in words.
  std::string change{};
  bool fails = false;  // the operation reports this file as one it could not handle
};

struct TPlan {
  std::vector<TPlanStep> steps;
  std::uint64_t bytes_to_copy = 0;  // what the copies need on the FA directory's volume
  std::size_t originals_to_keep = 0;
  std::optional<std::uint64_t> free_bytes;  // on the FA directory's volume; none when unknown
  // Why the whole operation is refused before its first change; empty when it goes ahead.
  std::string refusal;
  // The steps of a change's install, behind those of its uninstall; none when the uninstall
  // fails, since the change then installs nothing.
  std::size_t install_begins = 0;

  std::size_t Files() const { return steps.size(); }
  // Whether a step is known to fail, or the whole operation.
  bool Fails() const;
};
