/*
 * Builds an EInOutError's message from its code's text, keeping the code and any path beside it.
 */
#include "store/io_error.h"

#include "store/messages.h"

EInOutError::EInOutError(std::int32_t code) : Exception(messages::IoErrorMessage(code)), IoCode(code) {}

EInOutError::EInOutError(std::int32_t code, std::string path)
    : Exception(messages::IoErrorMessage(code)), IoCode(code), Path(std::move(path)) {}
