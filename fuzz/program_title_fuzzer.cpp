// The program title of any executable path, under either path style and with or without a
// double-byte code page (code page 932's lead bytes), held to what the title must be: no full
// stop and no separator in it, the file name's first character kept as it stands, and (for a
// single-byte code page) a title that names the same program again when it is made the file
// name of a path.
//
// Input: byte 0 picks the style (bit 0: Windows) and the lead bytes (bit 1: code page 932); the
// rest is the path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/code_page.h"
#include "ui/application.h"
#include "ui/directory_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto style = (data[0] & 1) != 0 ? platform::PathStyle::kWindows : platform::PathStyle::kPosix;
  static const platform::LeadByteTable kCodePage932 =
      platform::LeadByteTable::FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}});
  static const platform::LeadByteTable kSingleBytes;
  const platform::LeadByteTable& lead_bytes = (data[0] & 2) != 0 ? kCodePage932 : kSingleBytes;
  const TPathRules rules(style, lead_bytes);
  const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string name = rules.FileNameOf(path);
  const std::string title = ProgramTitle(path, rules);
  fuzz::Require(title.find('.') == std::string::npos, "the title is cut at the first full stop");
  // A second byte of a double-byte character may have the separator's code; it separates nothing.
  if (lead_bytes.Empty())
    fuzz::Require(title.find(rules.Separator()) == std::string::npos,
                  "the title lies behind the last separator");
  const std::string before_stop = name.substr(0, name.find('.'));
  const std::size_t first = rules.FirstCharacterLength(before_stop);
  fuzz::Require(title.compare(0, first, before_stop, 0, first) == 0, "the first character keeps its case");
  // Lower-casing is the system's, and only a system with that code page lower-cases a double-byte
  // text as such; the round trip is held for single-byte texts.
  if (!title.empty() && lead_bytes.Empty()) {
    const std::string again = ProgramTitle(std::string("dir") + rules.Separator() + title + ".exe", rules);
    fuzz::Require(again == title, "a title made the file name of a path gives itself again");
  }
  return 0;
}
