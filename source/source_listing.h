#pragma once

#include <cstddef>
#include <string>

#include "platform/code_page.h"
#include "platform/result.h"
#include "source/string_list.h"

// Joins a directory and a name with one separator, none being added when the directory's last
// character already is one. A second byte of a double-byte character never counts as a separator.
std::string JoinPath(const std::string& directory, const std::string& name);

// The same under given rules, so that those of another system can be tested here too. An empty
// directory gives the name alone.
std::string JoinPath(const std::string& directory, const std::string& name, char separator,
                     const platform::LeadByteTable& lead_bytes);

// Fills `target` with the full path of every file directly inside the source directory, hidden
// and system files excepted, in the order the system's directory search delivers them. A search
// that cannot begin leaves the target empty; nothing is reported. A failure of the target ends the
// listing and passes on to the caller.
void ListSourceFiles(const std::string& source_directory, TStrings& target);

// The same listing, telling how the search ended: done when it ran to its end (or found no entry
// at all: kFileNotFound), otherwise the code of the failed start or step, with the target holding
// what was found before.
platform::Status ListSourceFilesTellingEnd(const std::string& source_directory, TStrings& target);

// The same for a lib laid out in folders: every file at every depth, by the same rule, hidden and
// system folders left out with their contents, and a link to a folder not followed. A folder's
// files come first, in the search's order, then its subfolders one after the other, in the order
// the directory trees show them.
void ListSourceTree(const std::string& source_directory, TStrings& target);
// The same, telling how it ended: done, or the code of the first search that failed to begin or
// to go on, the target holding what was found before.
platform::Status ListSourceTreeTellingEnd(const std::string& source_directory, TStrings& target);

// How many folders below the source directory a flat listing leaves out: those that ListSourceTree
// would enter, at every depth.
std::size_t CountSubfolders(const std::string& source_directory);
// The same directly inside the source directory alone, each standing for its whole content: one
// search, however deep the folder goes.
std::size_t CountFoldersInside(const std::string& source_directory);

// The path of a listed file relative to the source directory (behind the directory and the
// separator that JoinPath put there); the bare name of a path that does not lie in it.
std::string RelativeToSource(const std::string& source_directory, const std::string& path);
