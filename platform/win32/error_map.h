#pragma once

#include <cstdint>

namespace platform::win32 {

// The platform code of a failure that Windows reported by `GetLastError` (platform::CodeOfSystemError,
// 0 included). The platform layer numbers its codes the way Windows does, so nearly every error
// passes unchanged.
int MapError(std::uint32_t error);

// `MapError` of the calling thread's last error; to be called right after the call that failed.
int LastErrorCode();

}  // namespace platform::win32
