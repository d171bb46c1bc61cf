#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// The full path of the running program's executable file.
Result<std::string> ExecutablePath();

}  // namespace platform
