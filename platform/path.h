#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/path_style.h"

// The pure rules of paths: nothing here asks the system, so that the rules of both systems are
// tested on every system. Each takes the style it follows; the native one by default.

namespace platform {

// Where the last of `separators` stands in `path` as a character of its own; npos where none
// does. A byte that is the second byte of a double-byte character of the code page whose lead
// bytes are given is never a separator, however it reads alone: in code page 932 the "\" (0x5C)
// of "\x83\x5C" (one character) is no separator. Every split of a path is made here.
std::size_t LastSeparatorAt(std::string_view path, std::string_view separators,
                            const LeadByteTable& lead_bytes = SystemLeadBytes());

// The part of a path behind its last separator; the whole path where it has none, and nothing
// where it ends in one. Only the style's own separator counts (SeparatorOf): on Windows a "/" or
// a ":" stays inside the name, so that a caller that refuses such names sees them.
std::string FileNameOf(std::string_view path, PathStyle style = NativePathStyle(),
                       const LeadByteTable& lead_bytes = SystemLeadBytes());

// The directory part of a path, by the same rule: the part before its last separator, "." where
// it has none. The separator of a root stays: "/" for "/name", "\" for "\name", "C:\" for
// "C:\name".
std::string ParentDirectoryOf(std::string_view path, PathStyle style = NativePathStyle(),
                              const LeadByteTable& lead_bytes = SystemLeadBytes());

// The temporary file that a safe write of `target` uses until it is renamed over it: a name in the
// same directory, fixed for each target so that a stale one left by a crash is replaced.
//
// POSIX: ".NAME.dorvane-tmp" while that fits the 255 bytes of a name; for a longer NAME, its
// beginning (cut where a UTF-8 character begins), "~" and a digest of the whole NAME before the
// same ending, 255 bytes at most.
// Windows: ".NAME.dorvane-tmp", where NAME begins behind the last "\", "/" or ":" (the system
// takes "/" for a separator too, and "C:name" is a name in drive C's current directory). Where
// that path would run past the 259 characters that the ANSI calls take while the target does
// not, a name no longer than the target's own stands in: "~" and NAME without its last character
// ("-" in place of the "~" where NAME is made of tildes alone, which would be the target itself).
std::string TemporaryPathBeside(std::string_view target, PathStyle style = NativePathStyle(),
                                const LeadByteTable& lead_bytes = SystemLeadBytes());

// True when a file's own name is that of such a temporary file: ".NAME.dorvane-tmp" (in the POSIX
// style a name of 255 bytes at most), which no file of anyone else has. Windows' "~" stand-in is
// no such name: a "~" name may be a real file (an original of FA's, a lib's file), which must
// never be taken for a leftover and so hidden or swept away.
bool IsLeftoverName(std::string_view name, PathStyle style = NativePathStyle());

// What a write of `target` cut off by a crash may leave beside it and may be removed by its name
// alone: the temporary path, where its name is a leftover's. None where a "~" name stands in: a
// file of that name may be anyone's (an original "~a" beside a lib's "ab"). Only the writer of the
// tool's own files (the manifest, the fingerprints, the settings) ever uses that name, and it
// replaces a stale one of its own when it next writes the same file.
std::optional<std::string> LeftoverPathBeside(std::string_view target, PathStyle style = NativePathStyle(),
                                              const LeadByteTable& lead_bytes = SystemLeadBytes());

}  // namespace platform
