#pragma once

#include <string>
#include <string_view>

// Windows finds a file whatever the letter case of its name, and so does FA under Wine on a
// volume where case counts. These are the names that rule takes for one.

// The code point a Unicode code point folds to by simple case folding (one code point to one).
char32_t FoldedCodePoint(char32_t code_point);

// The key under which two file names are one name to Windows: a name that is valid UTF-8 with
// each code point folded by simple case folding, any other name with its ASCII letters folded and
// every other byte kept.
std::string FoldedName(std::string_view name);

// True when two names differ, but only in letter case.
bool DifferOnlyInCase(std::string_view a, std::string_view b);
