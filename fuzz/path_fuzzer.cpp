// The path rules of platform/path.h under either style, held to what the operations need of them:
// a name and its directory give the path back, the temporary file lies beside its target, is not
// the target and fits wherever the target fits, and the sweep removes nothing but a leftover's name.
//
// Input: byte 0 picks the style (bit 0: Windows); the rest is the path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "platform/path.h"

namespace {

// Where the system's name of a path begins: behind the last "/", and on Windows also the last "\"
// or ":". Written from the rule, apart from the code under test.
std::size_t SystemNameStart(const std::string& path, platform::PathStyle style) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/' || (style == platform::PathStyle::kWindows && (c == '\\' || c == ':'))) start = i + 1;
  }
  return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto style = (data[0] & 1) != 0 ? platform::PathStyle::kWindows : platform::PathStyle::kPosix;
  const char separator = platform::SeparatorOf(style);
  const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string name = platform::FileNameOf(path, style);
  const std::string parent = platform::ParentDirectoryOf(path, style);
  fuzz::Require(name.find(separator) == std::string::npos, "the name holds no separator");
  if (path.find(separator) == std::string::npos) {
    fuzz::Require(name == path && parent == ".", "a path without a separator is its own name, in \".\"");
  } else {
    // A root keeps its separator.
    const bool root = !parent.empty() && parent.back() == separator && path == parent + name;
    fuzz::Require(root || path == parent + separator + name,
                  "the directory, a separator and the name give the path again");
  }

  const std::string temporary = platform::TemporaryPathBeside(path, style);
  const std::size_t start = SystemNameStart(path, style);
  fuzz::Require(temporary != path, "the temporary file is not the target");
  fuzz::Require(
      temporary.compare(0, start, path, 0, start) == 0 && SystemNameStart(temporary, style) == start,
      "the temporary file lies in the target's directory");
  // A path that ends in a separator names no file to write.
  const bool names_file = start < path.size();
  if (names_file && style == platform::PathStyle::kPosix && path.size() - start <= 255)
    fuzz::Require(temporary.size() - start <= 255, "the temporary name fits where the target's fits");
  if (names_file && style == platform::PathStyle::kWindows && path.size() <= 259)
    fuzz::Require(temporary.size() <= 259, "the temporary path fits where the target fits");

  const auto swept = platform::LeftoverPathBeside(path, style);
  if (swept) {
    fuzz::Require(*swept == temporary, "the sweep looks for the writer's own temporary file");
    fuzz::Require(platform::IsLeftoverName(swept->substr(start), style),
                  "the sweep removes a leftover's name");
  }
  if (platform::IsLeftoverName(name, style))
    fuzz::Require(name.front() == '.' && name.ends_with(".dorvane-tmp"),
                  "a leftover's name is this system's");
  return 0;
}
