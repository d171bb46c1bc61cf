#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/reason.h"

// The files of a source list whose bare names differ from an earlier file's only in letter case:
// where letter case counts in the FA directory, an install copies the earlier file alone. Each
// comes with its position in the list and the reason the install gives.
struct TCasePair {
  std::size_t later;
  TReason reason;
};
std::vector<TCasePair> CasePairs(const std::vector<std::string>& source_list);

// Windows' letter-case rule for an install into an FA directory whose volume tells letter case
// apart, as it is where FA runs under Wine on Linux: FA, through Wine, opens a file whatever the
// case of its name, so every entry whose name equals a lib file's name ignoring case
// (FoldedName) stands at that file's place. Such an original is moved into the backup before the
// copy, under its own name, and the uninstall finds it there as an original whose place nothing
// records. Only which entries count as standing at a place changes: the lib's file is still
// installed and recorded under its own spelling, byte for byte.
class TWindowsCaseRule {
 public:
  // Applies where the volume tells case apart. Reads the FA directory's names once either way:
  // where case does not count they only answer Unlisted, so that an install of many files looks
  // at no place where nothing stood (under Wine each look at a missing name reads the whole
  // directory). Raises EInOutError when they cannot be read where the rule applies; elsewhere
  // Unlisted then answers false throughout.
  TWindowsCaseRule(const std::string& fa_directory, bool case_counts);

  bool Applies() const { return applies_; }

  // The reason a file of the list is not installed: an earlier file of the same list has its name
  // in another letter case, and the two would be one file to FA. Remembers the name otherwise: the
  // characters `bare_name` views (the end of the source path) must last as long as the rule.
  std::optional<TReason> SameNameAsEarlier(std::string_view bare_name);

  // True where the FA directory's names were read when the install began and none of them was
  // `name` exactly (where case does not count: in any spelling): nothing stood at that place then. A name like a writer's temporary file is
  // never taken as unlisted, since those are not kept.
  bool Unlisted(std::string_view name) const;
  // The originals beside a target, in the other spellings of its name, that an install keeps in
  // the backup: each entry of the FA directory whose name differs from the target's only in case,
  // and that no path of the manifest records (a lib's own file stays where it is).
  std::vector<std::string> OriginalsInOtherSpellings(
      const std::string& target, const std::function<bool(const std::string&)>& recorded) const;

  // Moves those originals into the backup, all or none, and returns the places whose originals now
  // wait there: a folder among them fails the copy as it would on Windows, and when one cannot be
  // kept, those already moved go back and the step fails.
  TReasonOr<std::vector<std::string>> KeepAll(const std::vector<std::string>& originals) const;

  // Gives back the room of the names once the plan is made: KeepAll needs none of them, and a lib
  // of many files holds much here.
  void Forget() {
    decltype(names_)().swap(names_);
    decltype(list_names_)().swap(list_names_);
    listed_ = false;
  }

 private:
  std::string fa_directory_;
  bool applies_ = false;
  bool listed_ = false;  // the names were read whole
  // The FA directory's names by their folded key, as it stood when the install began.
  std::multimap<std::string, std::string> names_;
  // The lib's names so far, by the hash of their folded key. The names stay where the caller keeps
  // them, and a folded key is made again only where two hashes agree: a lib of many files costs
  // little here.
  std::unordered_multimap<std::size_t, std::string_view> list_names_;
};
