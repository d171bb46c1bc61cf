#pragma once

namespace platform {

// Which rules a path follows. The store and the listing only ever use the separator; the
// directory tree also needs the shape of a root (a drive, a share, or "/").
enum class PathStyle { kPosix, kWindows };

constexpr char SeparatorOf(PathStyle style) {
  return style == PathStyle::kWindows ? '\\' : '/';
}

// The rules of the system the program runs on.
PathStyle NativePathStyle();

inline char NativeSeparator() {
  return SeparatorOf(NativePathStyle());
}

}  // namespace platform
