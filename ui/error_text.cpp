#include "ui/error_text.h"

std::string ErrorBoxText(const std::string& message, const platform::LeadByteTable& lead_bytes) {
  if (message.empty()) return message;
  const auto first_byte_of_last = static_cast<unsigned char>(message[lead_bytes.LastCharacterStart(message)]);
  return first_byte_of_last > '.' ? message + "." : message;
}

std::string ErrorBoxText(const std::string& message) {
  return ErrorBoxText(message, platform::SystemLeadBytes());
}
