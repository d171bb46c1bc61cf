#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What kind of place a user starts from.
enum class PlaceKind {
  kHome,       // the user's home folder
  kMount,      // a mounted file system
  kFixed,      // a drive letter of a hard disk
  kRemovable,  // a drive letter of a USB stick, a card or a floppy
  kNetwork,    // a drive letter of a network share
  kCdRom,      // a drive letter of a CD or DVD drive
  kRamDisk,    // a drive letter of memory
  kDrive,      // a drive letter of a kind the system does not tell
  // Where games keep their files (game_places.h); the place's name says which.
  kSteamLibrary,  // a Steam library's steamapps/common; named by the library's folder
  kProtonPrefix,  // the drive_c of a Steam game's Proton prefix; named by the game
  kWinePrefix,    // the drive_c of ~/.wine or $WINEPREFIX; named by the prefix's folder
  kBottle,        // the drive_c of a bottle of Bottles; named by the bottle
  kLutrisPrefix,  // the drive_c of a Lutris game's prefix; named by its folder
  kHeroicPrefix,  // the drive_c of a Heroic game's prefix; named by its folder
};

// A place a directory tree may go to: its directory, written as the system writes it ("C:\",
// "/media/stick"), its kind, and for the places of games the name that tells them apart.
struct Place {
  std::string directory;
  PlaceKind kind;
  std::string name = {};

  friend bool operator==(const Place&, const Place&) = default;
};

// The drive types that Windows reports (GetDriveTypeA), numbered as Windows numbers them.
namespace drive_types {
inline constexpr unsigned kUnknown = 0;    // DRIVE_UNKNOWN
inline constexpr unsigned kNoRoot = 1;     // DRIVE_NO_ROOT_DIR
inline constexpr unsigned kRemovable = 2;  // DRIVE_REMOVABLE
inline constexpr unsigned kFixed = 3;      // DRIVE_FIXED
inline constexpr unsigned kRemote = 4;     // DRIVE_REMOTE
inline constexpr unsigned kCdRom = 5;      // DRIVE_CDROM
inline constexpr unsigned kRamDisk = 6;    // DRIVE_RAMDISK
}  // namespace drive_types

PlaceKind PlaceKindOfDriveType(unsigned type);

// The places of a mount table in the layout of /proc/self/mounts (device, mount point, type,
// options, two numbers; blanks in a mount point written as octal escapes such as "\040"), with the
// home folder first. The system's own file systems are left out: the kernel's views (proc, sysfs,
// devpts, cgroup and their like), whatever is mounted under /proc, /sys, /dev, /run (but for the
// removable media that /run/media holds), /boot, /snap, /etc and /usr, and the read-only images that snap
// packages are mounted from. A mount point that is the home folder or that was listed already,
// and a line that is not a mount's, are left out too.
std::vector<Place> PlacesOfMountTable(const std::string& home, std::string_view table);

// The places of this system, in the order a user looks for them: on Windows every logical drive
// with its kind, "A:\" first; on Linux the home folder and then the user's mounts, from
// /proc/self/mounts. A place is listed whether or not it can be read now (a CD drive without a
// disc, a share that is gone): going there gives the usual failure.
std::vector<Place> Places();

}  // namespace platform
