/*
 * Turns fingerprints and read-only marks into text lines and back, and holds them in
 * TFingerprints. The class keeps a vector of entries in file order, a multimap from each path's
 * hash to its position in that vector, and a set of read-only-copy marks. Load rebuilds all three
 * from the file, while Save writes each fingerprint followed by its readonly line, then the
 * caller's extra notes, then the marks whose path holds no fingerprint. Any step that shifts
 * positions in the vector has to rebuild the index.
 */
#include "store/fingerprints.h"

#include <charconv>

#include "store/line_file.h"
#include "store/messages.h"

// Folders, links and other kinds get no fingerprint, so no fingerprint can ever match them.
std::optional<TFingerprint> FingerprintOf(const platform::FileStatus& status) {
  if (status.kind != platform::FileStatus::Kind::kFile) return std::nullopt;
  return TFingerprint{status.size, status.time, status.read_only};
}

// The kind is checked first, and only a regular file has its size and time compared. read_only is
// not compared, so a file that only gained or lost its protection yields the empty string. With
// size 12 against 10 and a different time, the result is the size message followed by ", " and the
// time message.
std::string DescribeChange(const TFingerprint& noted, const platform::FileStatus& now) {
  using Kind = platform::FileStatus::Kind;
  switch (now.kind) {
    case Kind::kFile:
      break;
    case Kind::kFolder:
      return messages::kNowAFolder;
    case Kind::kLink:
      return messages::kNowALink;
    case Kind::kOther:
      return messages::kNowSomethingElse;
  }
  std::string change;
  if (now.size != noted.size)
    change = messages::Format(messages::kSizeChanged, {std::to_string(now.size), std::to_string(noted.size)});
  if (now.time != noted.time) change += (change.empty() ? "" : ", ") + std::string(messages::kTimeChanged);
  return change;
}

std::string FingerprintLine(const std::string& path, const TFingerprint& fingerprint) {
  // Size 10, time 5 and path "C:\FA\x.dll" give "10 5 C:\FA\x.dll". The read-only flag is left out
  // here; Save writes it on a line of its own.
  return std::to_string(fingerprint.size) + ' ' + std::to_string(fingerprint.time) + ' ' + path;
}

namespace {
constexpr std::string_view kReadOnlyMark = "readonly ";
constexpr std::string_view kReadOnlyCopyMark = "readonly-copy ";
}  // namespace

std::string ReadOnlyCopyLine(const std::string& path) {
  return std::string(kReadOnlyCopyMark) + path;
}

std::optional<std::string> ParseReadOnlyCopyLine(const std::string& line) {
  // The `<=` rejects a line that holds the mark and no path.
  if (line.size() <= kReadOnlyCopyMark.size() || !line.starts_with(kReadOnlyCopyMark)) return std::nullopt;
  return line.substr(kReadOnlyCopyMark.size());
}

std::string ReadOnlyLine(const std::string& path) {
  return std::string(kReadOnlyMark) + path;
}

std::optional<std::string> ParseReadOnlyLine(const std::string& line) {
  if (line.size() <= kReadOnlyMark.size() || !line.starts_with(kReadOnlyMark)) return std::nullopt;
  return line.substr(kReadOnlyMark.size());
}

std::optional<TNotedFile> ParseFingerprintLine(const std::string& line) {
  TNotedFile noted;
  const char* const end = line.data() + line.size();
  // Each number must be followed by a single space, and the path must not be empty. The path is
  // the whole rest of the line, spaces included. A mark line fails here already, because it does
  // not begin with a digit.
  const auto size = std::from_chars(line.data(), end, noted.fingerprint.size);
  if (size.ec != std::errc() || size.ptr == end || *size.ptr != ' ') return std::nullopt;
  const auto time = std::from_chars(size.ptr + 1, end, noted.fingerprint.time);
  if (time.ec != std::errc() || time.ptr == end || *time.ptr != ' ' || time.ptr + 1 == end)
    return std::nullopt;
  noted.path.assign(time.ptr + 1, end);
  return noted;
}

void TFingerprints::Load(const std::string& fa_directory) {
  entries_.clear();
  index_.clear();
  marks_.clear();
  const std::string path = FingerprintsPath(fa_directory);
  // The tables were cleared above, so a missing file leaves nothing held.
  if (!FileThere(path)) return;
  TLineFile file;
  file.Bind(path);
  TLineFileScope open(file);
  file.OpenRead();
  while (!file.AtEnd()) {
    const std::string line = file.ReadLine();
    if (auto noted = ParseFingerprintLine(line)) {
      Put(std::move(noted->path), noted->fingerprint);
      continue;
    }
    // A mark without a fingerprint read before it marks nothing.
    if (const auto marked = ParseReadOnlyLine(line)) {
      if (const std::size_t place = Place(*marked); place != entries_.size())
        entries_[place].fingerprint.read_only = true;
      continue;
    }
    // Lines of any other form are passed over.
    if (auto copying = ParseReadOnlyCopyLine(line)) marks_.insert(std::move(*copying));
  }
  file.CloseFile();
}

void TFingerprints::Save(const std::string& fa_directory) {
  Save(fa_directory, {});
}

void TFingerprints::Save(const std::string& fa_directory, const std::function<void(const TNote& note)>& more) {
  TLineFile file;
  file.Bind(FingerprintsPath(fa_directory));
  TLineFileScope open(file);
  file.OpenWrite();
  const auto write = [&file](const std::string& path, const TFingerprint& fingerprint) {
    file.WriteLine(FingerprintLine(path, fingerprint));
    if (fingerprint.read_only) file.WriteLine(ReadOnlyLine(path));
  };
  for (const auto& noted : entries_) write(noted.path, noted.fingerprint);
  // The notes from `more` go straight to the file and are not held, so a mark whose fingerprint
  // arrives only this way is still written below, since Place looks at entries_ alone.
  if (more) more(write);
  for (const auto& marked : marks_) {
    if (Place(marked) == entries_.size()) file.WriteLine(ReadOnlyCopyLine(marked));
  }
  file.CloseFile();
}

std::size_t TFingerprints::Place(const std::string& path) const {
  // Both the lookup and the index use the string_view hash. Different paths can share a hash, so
  // each candidate's full path is compared.
  const auto [first, last] = index_.equal_range(std::hash<std::string_view>{}(path));
  for (auto at = first; at != last; ++at) {
    if (entries_[at->second].path == path) return at->second;
  }
  return entries_.size();
}

const TFingerprint* TFingerprints::Find(const std::string& path) const {
  const std::size_t place = Place(path);
  return place == entries_.size() ? nullptr : &entries_[place].fingerprint;
}

void TFingerprints::Put(const std::string& path, const TFingerprint& fingerprint) {
  Put(std::string(path), fingerprint);
}

void TFingerprints::Put(std::string&& path, const TFingerprint& fingerprint) {
  // A path already held keeps its position, and only its fingerprint is replaced.
  if (const std::size_t place = Place(path); place != entries_.size()) {
    entries_[place].fingerprint = fingerprint;
    return;
  }
  index_.emplace(std::hash<std::string_view>{}(path), entries_.size());
  entries_.push_back({std::move(path), fingerprint});
}

bool TFingerprints::RemoveIf(const std::function<bool(const std::string& path)>& picked) {
  const auto before = entries_.size();
  const auto marks_before = marks_.size();
  std::erase_if(entries_, [&](const TNotedFile& noted) { return picked(noted.path); });
  std::erase_if(marks_, [&](const std::string& marked) { return picked(marked); });
  // When no entry was dropped, the index still points at the right positions. Otherwise erasing
  // has shifted the entries, and the index is built again from scratch.
  if (entries_.size() == before) return marks_.size() != marks_before;
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    index_.emplace(std::hash<std::string_view>{}(entries_[i].path), i);
  return true;
}
