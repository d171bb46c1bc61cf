#pragma once

#include <exception>
#include <string>
#include <vector>

#include "store/exception.h"

#include "platform/code_page.h"

// The text the error box shows for a failure's message: a full stop is appended when the message's
// last character is coded above "." (46). A double-byte last character is judged by its first
// byte, so it always gains a full stop.
std::string ErrorBoxText(const std::string& message, const platform::LeadByteTable& lead_bytes);
std::string ErrorBoxText(const std::string& message);

// The message of a failure: Message() of the system's own failures, the German text of running out
// of memory for std::bad_alloc, what() of any other.
std::string FailureMessage(const std::exception& failure);

// Told once an install ran through where its list held files whose names differ only in letter
// case: where case does not count they were one file, and the later of each pair stands in FA.
// Each such file a line, with the earlier file it met, as the command line's listing names them.
class ENamesDifferOnlyInCase : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ENamesDifferOnlyInCase"; }
};

// Raises ENamesDifferOnlyInCase when the list holds such names.
void TellNamesDifferingOnlyInCase(const std::vector<std::string>& source_list);

// The same for a report that names the file a failure is about (the command line's): "PATH:
// reason" for an EInOutError that has its path, the reason in words where the message table has
// no row for its code.
std::string FailureReport(const std::exception& failure);

// The icon of the box that shows a failure: the information icon for a notice of what the user
// asked for (an operation stopped by Cancel, "Abgebrochen: ...", with no file failed before the
// stop; changed files kept aside; names differing only in case), the stop icon for every other.
enum class TBoxIcon { kStop, kInformation };
TBoxIcon FailureBoxIcon(const std::exception& failure);
