#pragma once

#include <string>
#include <vector>

#include "store/lib_store.h"

// After the FA directory was moved or renamed, its record still names every installed file at the
// old place, and an uninstall refuses those paths as lying outside. A relocation rewrites them.

// One recorded path and the path it becomes: the same name directly inside the FA directory.
struct TRelocation {
  std::string from;
  std::string to;

  bool operator==(const TRelocation& other) const = default;
};

// Rewrites, in dorvane.dat and dorvane.sum, every recorded path that names a file directly inside
// one other directory (the FA directory's earlier place) to the same name inside the FA directory,
// and returns the rewrites in the record's order. A path the record then holds twice is kept once.
// The backup lies inside the FA directory and moved with it; it stays as it is. Runs under the FA
// directory's lock. With `dry_run`, returns the rewrites and changes nothing.
//
// Refuses before it rewrites anything, raising Exception: when the paths outside lie in more than
// one directory, when one names no file in a directory or a file in a folder of the FA directory,
// and when the earlier directory still holds a recorded file (the record would lose it) or cannot
// be looked at. A missing record rewrites nothing.
//
// The record changes as one step: dorvane.sum first gains the fingerprints at the new paths, then
// dorvane.dat is replaced, then dorvane.sum loses the old ones. Each file is replaced whole, so
// that after a crash or a failure at any moment the two files read as the record before the
// relocation or as the one after it. A relocation run again, also one whose record names no path
// outside any more, finishes one that was cut off.
std::vector<TRelocation> RelocateFaDirectory(TLibStore& store, const std::string& fa_directory,
                                             bool dry_run = false);
