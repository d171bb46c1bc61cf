#pragma once

#include <cstddef>
#include <cstdint>

// Code points from `first` to `last`, every `stride`-th of them, that fold to the code point
// `delta` away. Sorted by `first`; the runs do not overlap.
struct TFoldRun {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t stride;
  std::int32_t delta;
};

extern const TFoldRun kFoldRuns[];
extern const std::size_t kFoldRunCount;
