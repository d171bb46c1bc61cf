#pragma once

#include <cstdint>

// The system's own failure codes, beside the operating system's (platform/result.h), as an
// EInOutError carries them. The message table has rows for 100, 101 and 106, though no operation
// gives them.
inline constexpr std::int32_t kIoReadPastEnd = 100;
inline constexpr std::int32_t kIoDiskFull = 101;
inline constexpr std::int32_t kIoInvalidNumber = 106;
// Codes of a TLineFile called in the wrong state.
inline constexpr std::int32_t kNotBound = 102;           // an open of a handle never bound
inline constexpr std::int32_t kNotOpen = 103;            // CloseFile of a handle that is not open
inline constexpr std::int32_t kNotOpenForReading = 104;  // AtEnd or ReadLine
inline constexpr std::int32_t kNotOpenForWriting = 105;  // WriteLine
