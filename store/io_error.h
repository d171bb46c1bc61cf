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

// The system's own codes, beside the operating system's (platform/result.h). The message table has
// rows for 100, 101 and 106, though no operation gives them.
inline constexpr std::int32_t kIoReadPastEnd = 100;
inline constexpr std::int32_t kIoDiskFull = 101;
inline constexpr std::int32_t kIoInvalidNumber = 106;
// Codes of a TLineFile called in the wrong state.
inline constexpr std::int32_t kNotBound = 102;           // an open of a handle never bound
inline constexpr std::int32_t kNotOpen = 103;            // CloseFile of a handle that is not open
inline constexpr std::int32_t kNotOpenForReading = 104;  // AtEnd or ReadLine
inline constexpr std::int32_t kNotOpenForWriting = 105;  // WriteLine
