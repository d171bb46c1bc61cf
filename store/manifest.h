#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/fa_paths.h"
#include "store/line_file.h"

// The record of the files installed into one FA directory: the slot table (slots numbered from 1,
// the empty string marking a free slot) and the line file that keeps it.
//
// The table has no end: every slot behind the last filled one is free, and a manifest is read
// whole, however many lines it holds. Memory stays close to the manifest's own size: the filled
// slots' texts stand one after the other in one buffer, a free slot takes no room at all, and the
// index that ContainsPath uses is made on its first call only.
class TManifest {
 public:
  void ClearSlots();
  void OpenManifest(const std::string& fa_directory);
  // Reads the manifest of an FA directory for a look, creating none: false, with an empty table,
  // where the directory has none. The file is closed again.
  bool ReadExisting(const std::string& fa_directory);
  bool ReadSlot(int slot);
  void LoadSlots();
  int FirstFreeSlot() const { return first_free_slot_; }
  bool ContainsPath(std::string_view path) const;
  void PutSlot(int slot, std::string_view path);
  void SaveSlots();
  void EmptyManifest();

  // The lowest slot that is free now; there always is one.
  int LowestFreeSlot() const;
  // The text of a slot, empty for a free one. It stays valid until the next PutSlot, ReadSlot or
  // ClearSlots.
  std::string_view Slot(int slot) const;
  bool IsFree(int slot) const { return Slot(slot).empty(); }
  // The highest slot that has been filled since the last ClearSlots (it may be free again now);
  // every slot above it is free. 0 for an empty table.
  int LastSlot() const;
  // Calls `visit` for every filled slot, in slot order.
  void ForEachFilled(const std::function<void(int slot, std::string_view path)>& visit) const;

  // Room for this many more filled slots, so that recording a large lib grows the table once.
  void ReserveSlots(std::size_t more) { entries_.reserve(entries_.size() + more); }
  // Gives back the room of ContainsPath's index, which its next call makes again.
  void ForgetIndex() {
    decltype(index_)().swap(index_);
    indexed_ = false;
  }

  // The manifest's line file, held by an operation's TLineFileScope while it is open.
  TLineFile& File() { return file_; }

 private:
  // Where a filled slot's text stands in text_; length 0 once it is free again.
  struct TSpan {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
  };
  struct TEntry {
    std::int32_t slot;
    TSpan span;
  };

  TSpan* Find(int slot);
  const TSpan* Find(int slot) const;
  void Assign(int slot, TSpan span);
  std::string_view Text(const TSpan& span) const {
    return std::string_view(text_).substr(static_cast<std::size_t>(span.offset), span.length);
  }
  void Index(int slot, std::string_view path) const;

  std::string text_;
  // Filled slots in rising slot order: those read from the file and those appended behind them.
  std::vector<TEntry> entries_;
  // Filled slots that lie in a gap between entries_ (an empty line of a hand-edited manifest).
  std::unordered_map<std::int32_t, TSpan> gaps_;
  // The slots of every recorded path by its hash; made on the first ContainsPath. A slot found
  // there may hold another path by now, so a hit is compared with the slot's text.
  mutable std::unordered_multimap<std::size_t, std::int32_t> index_;
  mutable bool indexed_ = false;
  // No slot below it is free.
  mutable int lowest_free_ = 1;

  TLineFile file_;
  int first_free_slot_ = 0;
};
