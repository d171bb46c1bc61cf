#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform {

// The lead bytes of the system's ANSI code page: the first bytes of its double-byte characters.
// A code page without double-byte characters has none.
class LeadByteTable {
 public:
  LeadByteTable() = default;

  // From inclusive ranges of lead bytes, as the system lists them for its code page.
  static LeadByteTable FromRanges(std::initializer_list<std::pair<unsigned char, unsigned char>> ranges);

  bool IsLeadByte(unsigned char byte) const { return lead_[byte]; }
  bool Empty() const;

  // Where the last character of `text` begins: the last byte, or the byte before it when the last
  // byte is the second byte of a double-byte character. The bytes directly before the last one
  // that are all lead bytes are counted; an odd count makes the last byte a second byte.
  // Only meaningful for a text that is not empty.
  std::size_t LastCharacterStart(std::string_view text) const;

  // True when the last character of `text` is the single byte `c` (never the second byte of a
  // double-byte character that happens to have its code).
  bool EndsWithCharacter(std::string_view text, char c) const;

 private:
  std::array<bool, 256> lead_{};
};

// The table of the code page the system runs with; empty on a system without double-byte
// support.
const LeadByteTable& SystemLeadBytes();

}  // namespace platform
