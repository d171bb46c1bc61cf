#pragma once

#include <string>

namespace platform::win32 {

// The temporary file that stands in for `target` until it is moved over it: a name in the same
// directory, fixed for each target so that a stale one left by a crash is replaced. Windows also
// takes "/" for a separator, and "C:name" is a name in the current directory of drive C.
std::string TemporaryPathBeside(const std::string& target);

// The temporary file that a writer uses for `target`: the one above, unless it would run past the
// 259 characters that the ANSI calls take while the target itself does not. A name no longer than
// the target's own stands in then: "~" and the target's name without its last character.
std::string TemporaryPathThatFits(const std::string& target);

}  // namespace platform::win32
