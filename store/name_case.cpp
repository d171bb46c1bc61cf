/*
 * Folds file names so that names Windows takes for one name get the same key. FoldedCodePoint
 * finds a code point's fold in kFoldRuns, a table of runs kept in order of their first code point.
 * FoldedName decodes a name as UTF-8, folds each code point and encodes it again; when the bytes
 * are not valid UTF-8 it folds only ASCII letters. DifferOnlyInCase compares the two keys.
 */
#include "store/name_case.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "store/case_folding_data.h"

// upper_bound needs kFoldRuns sorted by `first`. A run folds each stride-th code point from first
// to last by adding delta: with first 100, last 110, stride 2 and delta 1, code point 104 gives
// 105, while 105 and 112 stay as they are.
char32_t FoldedCodePoint(char32_t code_point) {
  const TFoldRun* end = kFoldRuns + kFoldRunCount;
  // The last run that begins at or before the code point.
  const TFoldRun* run = std::upper_bound(kFoldRuns, end, static_cast<std::uint32_t>(code_point),
                                         [](std::uint32_t c, const TFoldRun& r) { return c < r.first; });
  // Every run begins after the code point, so no run covers it.
  if (run == kFoldRuns) return code_point;
  // upper_bound gave the first run beginning after the code point; the run before it is the last
  // that could hold it.
  --run;
  if (code_point > run->last || (code_point - run->first) % run->stride != 0) return code_point;
  // The sum is taken in a signed 64-bit type because delta can be negative.
  return static_cast<char32_t>(static_cast<std::int64_t>(code_point) + run->delta);
}

namespace {

// The code points of a text that is valid UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF. None for any other text.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      points.push_back(lead);
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, point = lead & 0x07, least = 0x10000;
    } else {
      // A continuation byte (10xxxxxx) or a byte of 0xF8 and above cannot begin a sequence.
      return std::nullopt;
    }
    // A sequence cut off by the end of the text.
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    // `least` rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must
    // reach.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    points.push_back(point);
    i += length;
  }
  return points;
}

// Picks the shortest form for the point by the same ranges DecodeUtf8 checks, so a decoded and
// folded name encodes again byte for byte in valid UTF-8.
void AppendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (point >> 18));
    text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

std::string FoldedName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  if (const auto points = DecodeUtf8(name)) {
    for (const char32_t point : *points) AppendUtf8(folded, FoldedCodePoint(point));
    return folded;
  }
  // Bytes of 0x80 and above are kept as they are, so "\xFFA" gives "\xFFa".
  for (const char c : name) folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return folded;
}

bool DifferOnlyInCase(std::string_view a, std::string_view b) {
  // Identical names are no case clash: "Readme" and "README" give true, "a" and "a" give false.
  return a != b && FoldedName(a) == FoldedName(b);
}
