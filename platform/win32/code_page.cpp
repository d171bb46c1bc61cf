#include "platform/code_page.h"

#include <windows.h>

namespace platform {

namespace {

LeadByteTable ReadSystemLeadBytes() {
  if (::GetSystemMetrics(SM_DBCSENABLED) == 0) return LeadByteTable();
  CPINFO info{};
  if (!::GetCPInfo(CP_ACP, &info)) return LeadByteTable();
  // Up to six ranges, as pairs of bytes ended by a pair of zeros.
  const BYTE* lead = info.LeadByte;
  static_assert(MAX_LEADBYTES == 12);
  if (lead[0] == 0) return LeadByteTable();
  using Range = std::pair<unsigned char, unsigned char>;
  // The places behind the last range repeat the first, which marks nothing new.
  auto range = [lead](int i) {
    for (int k = 1; k <= i; ++k) {
      if (lead[2 * k] == 0) return Range(lead[0], lead[1]);
    }
    return Range(lead[2 * i], lead[2 * i + 1]);
  };
  return LeadByteTable::FromRanges({range(0), range(1), range(2), range(3), range(4), range(5)});
}

}  // namespace

const LeadByteTable& SystemLeadBytes() {
  static const LeadByteTable table = ReadSystemLeadBytes();
  return table;
}

}  // namespace platform
