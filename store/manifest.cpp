#include "store/manifest.h"

#include <algorithm>
#include <stdexcept>

#include "platform/path_style.h"

std::string ManifestPath(const std::string& fa_directory) {
  return fa_directory + platform::NativeSeparator() + "dorvane.dat";
}

TManifest::TManifest() : slots_(ManifestCapacity) {}

void TManifest::ClearSlots() {
  for (auto& slot : slots_) slot.clear();
  first_free_slot_ = 0;
}

void TManifest::OpenManifest(const std::string& fa_directory) {
  file_.Bind(ManifestPath(fa_directory));
  OpenReadOrCreate(file_);
}

bool TManifest::ReadSlot(int slot) {
  if (file_.AtEnd()) return false;
  slots_.at(static_cast<std::size_t>(slot - 1)) = file_.ReadLine();
  return true;
}

void TManifest::LoadSlots() {
  for (int slot = 1; slot <= ManifestCapacity; ++slot) ReadSlot(slot);
  first_free_slot_ = LowestFreeSlot();
}

int TManifest::LowestFreeSlot() const {
  const auto free =
      std::find_if(slots_.begin(), slots_.end(), [](const std::string& s) { return s.empty(); });
  return free == slots_.end() ? 0 : static_cast<int>(free - slots_.begin()) + 1;
}

bool TManifest::ContainsPath(std::string_view path) const {
  // A free slot holds the empty string, which names no path.
  if (path.empty()) return false;
  return std::find(slots_.begin(), slots_.end(), path) != slots_.end();
}

void TManifest::PutSlot(int slot, std::string path) {
  if (slot < 1 || slot > ManifestCapacity) throw std::out_of_range("manifest slot out of range");
  slots_[static_cast<std::size_t>(slot - 1)] = std::move(path);
}

void TManifest::SaveSlots() {
  file_.OpenWrite();
  for (const auto& slot : slots_) {
    if (!slot.empty()) file_.WriteLine(slot);
  }
  file_.CloseFile();
}

void TManifest::EmptyManifest() {
  file_.OpenWrite();
  file_.CloseFile();
}
