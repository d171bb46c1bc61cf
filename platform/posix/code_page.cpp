#include "platform/code_page.h"

namespace platform {

// Linux has no double-byte ANSI code page: its texts are UTF-8 or single-byte, and the last byte
// of a path decides.
const LeadByteTable& SystemLeadBytes() {
  static const LeadByteTable none;
  return none;
}

}  // namespace platform
