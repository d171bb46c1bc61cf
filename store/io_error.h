#pragma once

#include <cstdint>

#include "store/exception.h"

// The failure of a file of the system's own, carrying the system's error code or one of the codes
// a line file gives for a call that does not fit its state.
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::int32_t code);

  const char* ClassName() const override { return "EInOutError"; }

  std::int32_t IoCode;
};

// Codes of a TLineFile called in the wrong state.
inline constexpr std::int32_t kNotBound = 102;
inline constexpr std::int32_t kNotOpen = 103;
inline constexpr std::int32_t kNotOpenForReading = 104;
inline constexpr std::int32_t kNotOpenForWriting = 105;
