#pragma once

#include <cstdint>

#include "store/exception.h"
#include "store/io_codes.h"

// The failure of a file of the system's own, carrying the system's error code or one of the codes
// a line file gives for a call that does not fit its state.
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::int32_t code);

  const char* ClassName() const override { return "EInOutError"; }

  std::int32_t IoCode;
};
