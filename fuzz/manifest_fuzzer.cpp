// The manifest of any bytes: it loads every line into the slots, notes the first free slot, and saves exactly
// the lines that are not empty, each with CR LF; what it saved loads again into the same paths, and an
// uninstall's view of it (InstalledFiles) is the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "store/lib_store.h"
#include "store/manifest.h"

namespace {

std::vector<std::string> Filled(const TManifest& manifest) {
  std::vector<std::string> paths;
  for (int slot = 1; slot <= manifest.LastSlot(); ++slot) {
    if (!manifest.IsFree(slot)) paths.emplace_back(manifest.Slot(slot));
  }
  return paths;
}

void Load(TManifest& manifest, const std::string& fa) {
  manifest.ClearSlots();
  manifest.OpenManifest(fa);
  manifest.LoadSlots();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string& fa = fuzz::ScratchDirectory();
  fuzz::WriteFile(ManifestPath(fa), bytes);

  const std::vector<std::string> lines = fuzz::ReferenceLines(bytes);
  std::vector<std::string> expected;
  std::string expected_bytes;
  int first_free = 0;
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (i == lines.size() || lines[i].empty()) {
      if (first_free == 0) first_free = static_cast<int>(i) + 1;
      continue;
    }
    expected.push_back(lines[i]);
    expected_bytes += lines[i] + "\r\n";
  }

  TLibStore store;
  fuzz::Require(store.InstalledFiles(fa) == expected, "InstalledFiles lists the filled slots in order");

  TManifest manifest;
  Load(manifest, fa);
  fuzz::Require(manifest.FirstFreeSlot() == first_free,
                "the first free slot is the first empty or missing line");
  fuzz::Require(Filled(manifest) == expected, "the slots hold every line");
  if (!expected.empty()) {
    fuzz::Require(manifest.ContainsPath(expected.front()) && manifest.ContainsPath(expected.back()),
                  "a loaded path is found");
  }
  fuzz::Require(!manifest.ContainsPath(""), "no empty path is ever found");
  manifest.SaveSlots();
  fuzz::Require(fuzz::ReadFile(ManifestPath(fa)) == expected_bytes,
                "the save writes the filled slots, each with CR LF");

  Load(manifest, fa);
  fuzz::Require(Filled(manifest) == expected, "what was saved loads into the same paths");
  manifest.File().CloseFile();
  return 0;
}
