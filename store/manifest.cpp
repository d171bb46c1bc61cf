/*
 * Holds the slot table of an FA directory's manifest in memory and moves it to and from its line
 * file. Each line read fills the next slot, its text appended to text_ and located by a span. A
 * slot filled later below the last entry goes to gaps_, so entries_ stays sorted for binary
 * search. ContainsPath builds a hash index over all filled slots on first use, and Assign extends
 * it from then on.
 */
#include "store/manifest.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/file_system.h"
#include "store/io_error.h"

namespace {

// Windows' ERROR_NOT_ENOUGH_MEMORY.
constexpr int kNotEnoughMemory = 8;

// A table of more slots than an int counts, or a line longer than a span holds, takes more memory
// than there is; it fails as the system fails an allocation.
void RequireRoom(bool fits) {
  if (!fits) throw EInOutError(kNotEnoughMemory);
}

std::size_t HashOf(std::string_view path) {
  return std::hash<std::string_view>{}(path);
}

}  // namespace

void TManifest::ClearSlots() {
  // A table of many slots is given back, not kept for the next operation.
  std::string().swap(text_);
  std::vector<TEntry>().swap(entries_);
  // Swapped out, not assigned {}: that would keep the hash tables' bucket arrays.
  decltype(gaps_)().swap(gaps_);
  decltype(index_)().swap(index_);
  indexed_ = false;
  lowest_free_ = 1;
  first_free_slot_ = 0;
}

void TManifest::OpenManifest(const std::string& fa_directory) {
  file_.Bind(ManifestPath(fa_directory));
  OpenReadOrCreate(file_);
}

bool TManifest::ReadSlot(int slot) {
  if (slot < 1) throw std::out_of_range("manifest slot out of range");
  if (file_.AtEnd()) return false;
  // The slot stays below INT_MAX so that LoadSlots' ++slot after it cannot overflow.
  RequireRoom(slot < std::numeric_limits<int>::max());
  // The line goes straight into the table's text, so a long one is never held twice.
  const std::size_t offset = text_.size();
  const std::size_t length = file_.AppendLine(text_);
  // A span keeps its length in 32 bits.
  RequireRoom(length <= std::numeric_limits<std::uint32_t>::max());
  Assign(slot, TSpan{offset, static_cast<std::uint32_t>(length)});
  return true;
}

void TManifest::LoadSlots() {
  for (int slot = 1; ReadSlot(slot); ++slot) {
  }
  // An empty line reads as a free slot and makes no entry: lines "a", "", "c" fill slots 1 and 3,
  // and the first free slot is 2.
  first_free_slot_ = LowestFreeSlot();
}

TManifest::TSpan* TManifest::Find(int slot) {
  // The const lookup is shared; the object is not const here, so the returned span may be written.
  return const_cast<TSpan*>(static_cast<const TManifest*>(this)->Find(slot));
}

const TManifest::TSpan* TManifest::Find(int slot) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), slot,
                                   [](const TEntry& entry, int wanted) { return entry.slot < wanted; });
  // A freed entry stays in entries_ with length 0, so Find still returns its span and Slot gives
  // the empty string.
  if (at != entries_.end() && at->slot == slot) return &at->span;
  if (gaps_.empty()) return nullptr;
  const auto gap = gaps_.find(slot);
  return gap == gaps_.end() ? nullptr : &gap->second;
}

std::string_view TManifest::Slot(int slot) const {
  if (slot < 1) throw std::out_of_range("manifest slot out of range");
  const TSpan* span = Find(slot);
  return span == nullptr ? std::string_view() : Text(*span);
}

int TManifest::LastSlot() const {
  return entries_.empty() ? 0 : entries_.back().slot;
}

int TManifest::LowestFreeSlot() const {
  while (!IsFree(lowest_free_)) ++lowest_free_;
  return lowest_free_;
}

void TManifest::Assign(int slot, TSpan span) {
  if (span.length == 0) {
    // A freed slot of entries_ keeps its entry, so LastSlot does not drop; one in gaps_ is erased,
    // so every span in gaps_ is non-empty. The index keeps its stale hit, which ContainsPath's
    // comparison rejects.
    if (TSpan* filled = Find(slot)) *filled = span;
    gaps_.erase(slot);
    lowest_free_ = std::min(lowest_free_, slot);
    return;
  }
  // Above the last entry, push_back keeps entries_ sorted; a new slot below it goes to gaps_
  // instead.
  if (entries_.empty() || slot > entries_.back().slot) {
    entries_.push_back({slot, span});
  } else if (TSpan* filled = Find(slot)) {
    *filled = span;
  } else {
    gaps_[slot] = span;
  }
  if (indexed_) Index(slot, Text(span));
}

bool TManifest::ContainsPath(std::string_view path) const {
  // A free slot holds the empty string, which names no path.
  if (path.empty()) return false;
  if (!indexed_) {
    ForEachFilled([this](int slot, std::string_view filled) { Index(slot, filled); });
    indexed_ = true;
  }
  // Hits may be stale or hash collisions, so each slot's current text is compared with the path.
  const auto [first, last] = index_.equal_range(HashOf(path));
  return std::any_of(first, last, [&](const auto& hit) { return Slot(hit.second) == path; });
}

void TManifest::Index(int slot, std::string_view path) const {
  index_.emplace(HashOf(path), slot);
}

void TManifest::PutSlot(int slot, std::string_view path) {
  if (slot < 1) throw std::out_of_range("manifest slot out of range");
  RequireRoom(path.size() <= std::numeric_limits<std::uint32_t>::max());
  const std::size_t offset = text_.size();
  text_.append(path);
  Assign(slot, TSpan{offset, static_cast<std::uint32_t>(path.size())});
}

void TManifest::ForEachFilled(const std::function<void(int slot, std::string_view path)>& visit) const {
  std::vector<std::int32_t> gap_slots;
  gap_slots.reserve(gaps_.size());
  for (const auto& gap : gaps_) gap_slots.push_back(gap.first);
  std::sort(gap_slots.begin(), gap_slots.end());
  auto gap = gap_slots.begin();
  for (const TEntry& entry : entries_) {
    // Merges the sorted gap slots into entries_: entries 1, 2, 5 and gaps 3, 4 are visited as 1 to
    // 5.
    for (; gap != gap_slots.end() && *gap < entry.slot; ++gap) visit(*gap, Text(gaps_.at(*gap)));
    if (entry.span.length != 0) visit(entry.slot, Text(entry.span));
  }
  for (; gap != gap_slots.end(); ++gap) visit(*gap, Text(gaps_.at(*gap)));
}

void TManifest::SaveSlots() {
  file_.OpenWrite();
  // Free slots write no line, so later slots renumber on the next read: 1 "a", 2 free, 3 "c"
  // reload as 1 "a", 2 "c".
  ForEachFilled([this](int, std::string_view path) { file_.WriteLine(path); });
  file_.CloseFile();
}

void TManifest::EmptyManifest() {
  // Opening for writing and closing at once replaces the manifest with an empty file.
  file_.OpenWrite();
  file_.CloseFile();
}

bool TManifest::ReadExisting(const std::string& fa_directory) {
  ClearSlots();
  const std::string path = ManifestPath(fa_directory);
  if (!FileThere(path)) return false;
  file_.Bind(path);
  // Releases the file if LoadSlots throws; the ClearSlots above also leaves the table empty for
  // the false return.
  TLineFileScope open_manifest(file_);
  file_.OpenRead();
  LoadSlots();
  file_.CloseFile();
  return true;
}
