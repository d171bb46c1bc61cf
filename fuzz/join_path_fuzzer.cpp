// JoinPath under any separator and lead-byte table against a reference that reads the directory
// from its first byte, character by character (a lead byte and the byte behind it are one
// character), and adds the separator unless the last character is the separator itself.
//
// Input: byte 0 picks the separator (odd: '\', even: '/'); byte 1 the number of lead-byte ranges
// (0 to 3), followed by two bytes for each; the rest is the directory, a NUL, and the name.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "platform/code_page.h"
#include "source/source_listing.h"

namespace {

std::string Reference(const std::string& directory, const std::string& name, char separator,
                      const platform::LeadByteTable& lead_bytes) {
  if (directory.empty()) return name;
  std::size_t last_start = 0;
  for (std::size_t i = 0; i < directory.size();) {
    last_start = i;
    const bool pair =
        lead_bytes.IsLeadByte(static_cast<unsigned char>(directory[i])) && i + 1 < directory.size();
    i += pair ? 2 : 1;
  }
  const bool ends_in_separator = last_start == directory.size() - 1 && directory.back() == separator;
  return ends_in_separator ? directory + name : directory + separator + name;
}

platform::LeadByteTable Table(const std::vector<std::pair<unsigned char, unsigned char>>& ranges) {
  switch (ranges.size()) {
    case 1:
      return platform::LeadByteTable::FromRanges({ranges[0]});
    case 2:
      return platform::LeadByteTable::FromRanges({ranges[0], ranges[1]});
    case 3:
      return platform::LeadByteTable::FromRanges({ranges[0], ranges[1], ranges[2]});
    default:
      return platform::LeadByteTable();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char separator = (data[0] & 1) != 0 ? '\\' : '/';
  const std::size_t range_count = data[1] % 4;
  std::size_t position = 2;
  if (size < position + 2 * range_count) return 0;
  std::vector<std::pair<unsigned char, unsigned char>> ranges;
  for (std::size_t i = 0; i < range_count; ++i, position += 2)
    ranges.emplace_back(data[position], data[position + 1]);
  const std::string rest(reinterpret_cast<const char*>(data) + position, size - position);
  const std::size_t nul = rest.find('\0');
  const std::string directory = rest.substr(0, nul);
  const std::string name = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

  const platform::LeadByteTable lead_bytes = Table(ranges);
  fuzz::Require(
      JoinPath(directory, name, separator, lead_bytes) == Reference(directory, name, separator, lead_bytes),
      "JoinPath adds the separator unless the last character is one");
  const platform::LeadByteTable single_bytes;
  fuzz::Require(JoinPath(directory, name, separator, single_bytes) ==
                    Reference(directory, name, separator, single_bytes),
                "without double-byte characters the last byte decides");
  return 0;
}
