#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "store/fa_paths.h"

// What an install left at a place once its copy had arrived: a regular file of this size and
// last-write time. An uninstall deletes only a file that still matches; anything else at the place
// was written by the user or the game and is kept.
struct TFingerprint {
  std::uint64_t size = 0;
  std::int64_t time = 0;  // as platform::FileStatus counts it
  // The copy arrived read-only, as the lib's file was. Such a protection is the install's own, and
  // an uninstall lifts it from a file that still matches; one given later is the user's and stays.
  // It is no part of the match: protecting a file or lifting the protection changes nothing in it.
  bool read_only = false;

  bool operator==(const TFingerprint& other) const = default;
};

// The fingerprint of what stands at a place, when it is a regular file; nothing otherwise.
std::optional<TFingerprint> FingerprintOf(const platform::FileStatus& status);

// Empty when the entry matches the fingerprint; otherwise what changed, in German, for the
// messages ("Größe 12 statt 10 Bytes", "Änderungszeit", "jetzt ein Ordner", ...).
std::string DescribeChange(const TFingerprint& noted, const platform::FileStatus& now);

// One line of the fingerprint file: the size, the time and the recorded path, separated by single
// spaces, the path last and byte for byte as the manifest records it. A line that does not read
// that way notes nothing.
std::string FingerprintLine(const std::string& path, const TFingerprint& fingerprint);
struct TNotedFile {
  std::string path;
  TFingerprint fingerprint;
};
std::optional<TNotedFile> ParseFingerprintLine(const std::string& line);

// A copy that arrived read-only has a second line behind its fingerprint's: "readonly " and the
// path. It does not begin with a size, so a reader that knows nothing of it passes over it and
// still reads the fingerprint; a file written by such a reader has lost the mark, and the file's
// protection then stays at an uninstall, as it did before the mark existed. The path a mark line
// names, or nothing when the line is none.
std::string ReadOnlyLine(const std::string& path);
std::optional<std::string> ParseReadOnlyLine(const std::string& line);
// The mark of a read-only copy about to be made, written before the copy: "readonly-copy " and
// the path, a line of its own that neither of the readers above takes.
std::string ReadOnlyCopyLine(const std::string& path);
std::optional<std::string> ParseReadOnlyCopyLine(const std::string& line);

// The fingerprints of an FA directory, as lines of the line-file format, written with the same
// safe replacement as the manifest. Every fingerprint the file holds is true, by the order of the
// install's and the uninstall's steps (set down above TInstall in lib_store.cpp). A recorded path
// without a fingerprint (an install from before the file existed, a crash) is handled as it
// always was.
class TFingerprints {
 public:
  // Reads the file of the FA directory; a missing file notes nothing. Raises EInOutError when it
  // cannot be read.
  void Load(const std::string& fa_directory);
  // Replaces the file with the fingerprints held now. Raises EInOutError; a failure leaves the
  // earlier content whole.
  void Save(const std::string& fa_directory);
  // The same with more fingerprints behind those held, which `more` hands to its argument one by
  // one and which are not held: a large install notes its copies without a second table of them.
  // A path given twice, or one held already, reads back as Put leaves it, the later one counting.
  using TNote = std::function<void(const std::string& path, const TFingerprint& fingerprint)>;
  void Save(const std::string& fa_directory, const std::function<void(const TNote& note)>& more);

  const std::vector<TNotedFile>& Entries() const { return entries_; }
  const TFingerprint* Find(const std::string& path) const;
  // Replaces the fingerprint of a path, or adds it at the end.
  void Put(const std::string& path, const TFingerprint& fingerprint);
  // The same, taking over the path's text where it is new.
  void Put(std::string&& path, const TFingerprint& fingerprint);
  // Room for this many more, so that noting the copies of a large lib grows nothing twice.
  void Reserve(std::size_t more) {
    entries_.reserve(entries_.size() + more);
    index_.reserve(index_.size() + more);
  }
  // Drops every fingerprint and mark whose path the predicate picks; returns whether any was
  // dropped.
  bool RemoveIf(const std::function<bool(const std::string& path)>& picked);

  // A mark without a fingerprint: an install is about to make a read-only copy at the path, and
  // writes the mark before the copy, so that whatever cuts the install off before the fingerprint
  // is written, the uninstall knows the copy's protection is the install's own (ReadOnlyCopyLine).
  void MarkReadOnlyCopy(const std::string& path) { marks_.insert(path); }
  bool MarkedReadOnlyCopy(const std::string& path) const { return marks_.count(path) != 0; }
  bool HasMarks() const { return !marks_.empty(); }
  // Drops the marks without a fingerprint whose path the predicate picks; returns whether any was.
  bool RemoveMarksIf(const std::function<bool(const std::string& path)>& picked) {
    return std::erase_if(marks_, [&](const std::string& marked) { return picked(marked); }) != 0;
  }

 private:
  std::set<std::string> marks_;      // the marks without a fingerprint
  std::vector<TNotedFile> entries_;  // in the order of the file
  // Where a path stands in entries_, entries_.size() when nowhere.
  std::size_t Place(const std::string& path) const;

  // The places in entries_ by the hash of their paths: the paths themselves are not held twice.
  std::unordered_multimap<std::size_t, std::size_t> index_;
};
