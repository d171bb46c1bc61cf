#include "ui/error_text.h"

#include <new>

#include "store/exception.h"
#include "store/case_rule.h"
#include "store/io_error.h"
#include "store/reason.h"
#include "store/lib_store.h"
#include "store/messages.h"

std::string ErrorBoxText(const std::string& message, const platform::LeadByteTable& lead_bytes) {
  if (message.empty()) return message;
  const auto first_byte_of_last = static_cast<unsigned char>(message[lead_bytes.LastCharacterStart(message)]);
  return first_byte_of_last > '.' ? message + "." : message;
}

std::string ErrorBoxText(const std::string& message) {
  return ErrorBoxText(message, platform::SystemLeadBytes());
}

std::string FailureReport(const std::exception& failure) {
  // The table's text stays as it stands, and a code it has no row for is told in words where
  // there are words for it.
  if (const auto* io = dynamic_cast<const EInOutError*>(&failure); io != nullptr && !io->Path.empty())
    return messages::Format(messages::kFileFailure, {io->Path, SystemReasonText(io->IoCode)});
  return FailureMessage(failure);
}

std::string FailureMessage(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const Exception*>(&failure)) return own->Message();
  // The library's text would be English, and the words of a type name.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return messages::kOutOfMemory;
  return failure.what();
}

void TellNamesDifferingOnlyInCase(const std::vector<std::string>& source_list) {
  std::string text;
  for (const auto& pair : CasePairs(source_list)) {
    if (!text.empty()) text += '\n';
    text += source_list[pair.later] + ": " + pair.reason.Text();
  }
  if (!text.empty()) throw ENamesDifferOnlyInCase(text);
}

TBoxIcon FailureBoxIcon(const std::exception& failure) {
  if (dynamic_cast<const EChangedFilesKept*>(&failure) != nullptr) return TBoxIcon::kInformation;
  if (dynamic_cast<const ENamesDifferOnlyInCase*>(&failure) != nullptr) return TBoxIcon::kInformation;
  // A stop that also reports files which could not be handled before it is a failure still.
  const auto* cancelled = dynamic_cast<const ELibOperationCancelled*>(&failure);
  return cancelled != nullptr && cancelled->Failures().empty() ? TBoxIcon::kInformation : TBoxIcon::kStop;
}
