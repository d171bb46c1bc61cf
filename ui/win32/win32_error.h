#pragma once

#include <cstdint>
#include <string>

#include "store/exception.h"

// A Win32 call that the window cannot do without (registering a class, creating a window, taking
// a message) failed: the call's name, then the system's own text for its error code.
class EWin32Error : public Exception {
 public:
  EWin32Error(const char* call, std::uint32_t code);

  const char* ClassName() const override { return "EWin32Error"; }
  std::uint32_t Code() const { return code_; }

 private:
  std::uint32_t code_;
};

// Raises EWin32Error for the calling thread's last error.
[[noreturn]] void RaiseLastWin32Error(const char* call);
