#pragma once

#include <cstdint>
#include <string>

#include "store/exception.h"
#include "store/io_codes.h"

// The failure of a file of the system's own, carrying the system's error code or one of the codes
// a line file gives for a call that does not fit its state.
class EInOutError : public Exception {
 public:
  explicit EInOutError(std::int32_t code);
  // The failure of the file at a path: the message stays the table's text, and a report that has
  // room for it adds the path (FailureMessage).
  EInOutError(std::int32_t code, std::string path);

  const char* ClassName() const override { return "EInOutError"; }

  std::int32_t IoCode;
  // The file it is about; empty where the failure has none.
  std::string Path;
};
