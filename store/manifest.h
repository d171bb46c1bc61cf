#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/line_file.h"

inline constexpr int ManifestCapacity = 1000;

// The manifest of an FA directory: its directory, the separator and "dorvane.dat". The separator
// is always inserted, so at a root it stands doubled, which the system accepts like one.
std::string ManifestPath(const std::string& fa_directory);

// The record of the files installed into one FA directory: the slot table of ManifestCapacity
// paths (slots 1 to 1000, the empty string marking a free slot) and the line file that keeps it.
class TManifest {
 public:
  TManifest();

  void ClearSlots();
  void OpenManifest(const std::string& fa_directory);
  bool ReadSlot(int slot);
  void LoadSlots();
  int FirstFreeSlot() const { return first_free_slot_; }
  bool ContainsPath(std::string_view path) const;
  void PutSlot(int slot, std::string path);
  void SaveSlots();
  void EmptyManifest();

  // The lowest slot that is free now, 0 when every slot is filled.
  int LowestFreeSlot() const;
  const std::string& Slot(int slot) const { return slots_.at(static_cast<std::size_t>(slot - 1)); }
  bool IsFree(int slot) const { return Slot(slot).empty(); }

  // The manifest's line file, held by an operation's TLineFileScope while it is open.
  TLineFile& File() { return file_; }

 private:
  std::vector<std::string> slots_;
  TLineFile file_;
  int first_free_slot_ = 0;
};
