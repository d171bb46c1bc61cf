#pragma once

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
