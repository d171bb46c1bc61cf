#include "source/source_listing.h"

#include "platform/attributes.h"
#include "platform/directory_search.h"
#include "platform/path_style.h"

std::string JoinPath(const std::string& directory, const std::string& name, char separator,
                     const platform::LeadByteTable& lead_bytes) {
  if (directory.empty() || lead_bytes.EndsWithCharacter(directory, separator)) return directory + name;
  return directory + separator + name;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  return JoinPath(directory, name, platform::NativeSeparator(), platform::SystemLeadBytes());
}

void ListSourceFiles(const std::string& source_directory, TStrings& target) {
  (void)ListSourceFilesTellingEnd(source_directory, target);
}

platform::Status ListSourceFilesTellingEnd(const std::string& source_directory, TStrings& target) {
  // Hidden, system, volume-label and directory entries are passed over; everything else is a
  // file to install, read-only and archive ones included.
  constexpr unsigned kSkipped = platform::attributes::kHidden | platform::attributes::kSystem |
                                platform::attributes::kVolumeLabel | platform::attributes::kDirectory;
  const TStringsUpdate update(target);
  target.Clear();
  auto search = platform::DirectorySearch::Begin(JoinPath(source_directory, "*.*"),
                                                 platform::DirectorySearch::Detail::kKind);
  if (!search) return search.code() == platform::kFileNotFound ? platform::Status() : platform::Status::Failure(search.code());
  // The search is released when it goes out of scope, also when the target raises.
  for (;;) {
    const auto& entry = search->Entry();
    if ((entry.attributes & kSkipped) == 0) target.Add(JoinPath(source_directory, entry.name));
    const auto next = search->Next();
    if (next.code() == platform::kNoMoreFiles) return platform::Status();
    if (!next) return next;
  }
}
