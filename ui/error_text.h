#pragma once

#include <string>

#include "platform/code_page.h"

// The text the error box shows for a failure's message: a full stop is appended when the message's
// last character is coded above "." (46). A double-byte last character is judged by its first
// byte, so it always gains a full stop.
std::string ErrorBoxText(const std::string& message, const platform::LeadByteTable& lead_bytes);
std::string ErrorBoxText(const std::string& message);
