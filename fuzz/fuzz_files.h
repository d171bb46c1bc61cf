#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the fuzzers share: a scratch directory of the process's own, plain file access that does not
// go through the code under test, and the line splitter written from the reading rules alone.
namespace fuzz {

// A directory that lives as long as the process; made on first use.
const std::string& ScratchDirectory();

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The lines of a line file's bytes: a Ctrl-Z ends the data wherever it stands; a line's text runs
// up to the next CR or the end; a CR ends it, with an LF directly behind it; the last line needs
// no end; an empty file has no line.
std::vector<std::string> ReferenceLines(std::string_view bytes);

// Stops the run with the finding when a property does not hold.
void Require(bool holds, const char* what);

}  // namespace fuzz
