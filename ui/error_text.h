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

// What a report shown in a box is: a notice of work done as asked (changed files kept aside, an
// operation stopped by the user with nothing failed), which the box shows with the information
// icon, or a failure, shown with the stop icon.
enum class TReportKind { kFailure, kNotice };
TReportKind ReportKindOf(const std::exception& report);

// The message of a failure: Message() of the system's own failures, the German text of running out
// of memory for std::bad_alloc, what() of any other.
std::string FailureMessage(const std::exception& failure);
