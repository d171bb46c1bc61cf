#pragma once

namespace platform {

// Attribute flags of a directory entry, numbered as Windows numbers them: what a search reports
// of each entry and what AttributesOf reports of a path.
namespace attributes {
inline constexpr unsigned kReadOnly = 0x01;
inline constexpr unsigned kHidden = 0x02;
inline constexpr unsigned kSystem = 0x04;
inline constexpr unsigned kVolumeLabel = 0x08;
inline constexpr unsigned kDirectory = 0x10;
inline constexpr unsigned kArchive = 0x20;
inline constexpr unsigned kNormal = 0x80;
inline constexpr unsigned kReparsePoint = 0x400;  // a symbolic link or junction itself
}  // namespace attributes

}  // namespace platform
