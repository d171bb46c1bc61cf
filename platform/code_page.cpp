/*
 * Builds lead-byte tables from inclusive ranges and finds where a text's last character begins,
 * judged by the parity of the run of lead bytes right before the last byte.
 */
#include "platform/code_page.h"

#include <algorithm>

namespace platform {

LeadByteTable LeadByteTable::FromRanges(
    std::initializer_list<std::pair<unsigned char, unsigned char>> ranges) {
  LeadByteTable table;
  for (const auto& [first, last] : ranges) {
    for (unsigned byte = first; byte <= last; ++byte) table.lead_[byte] = true;
  }
  return table;
}

bool LeadByteTable::Empty() const {
  return std::none_of(lead_.begin(), lead_.end(), [](bool lead) { return lead; });
}

std::size_t LeadByteTable::LastCharacterStart(std::string_view text) const {
  if (text.empty()) return 0;
  const std::size_t last = text.size() - 1;
  std::size_t leads = 0;
  while (leads < last && IsLeadByte(static_cast<unsigned char>(text[last - 1 - leads]))) ++leads;
  // Example with lead byte 81: the bytes 81 41 have one lead, an odd count, so the last character
  // starts at 0; the bytes 81 81 41 have two, an even count, so it starts at 2.
  return leads % 2 == 1 ? last - 1 : last;
}

bool LeadByteTable::EndsWithCharacter(std::string_view text, char c) const {
  if (text.empty() || text.back() != c) return false;
  return LastCharacterStart(text) == text.size() - 1;
}

}  // namespace platform
