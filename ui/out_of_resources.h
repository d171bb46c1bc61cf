#pragma once

#include <string>

#include "store/exception.h"
#include "store/messages.h"

// The text of a list box that can take no further line.
inline constexpr messages::TMessageText kLineNotInserted = "Zeile kann nicht eingefügt werden";

// A control that cannot take what it is given.
class EOutOfResources : public Exception {
 public:
  explicit EOutOfResources(std::string message) : Exception(std::move(message)) {}

  const char* ClassName() const override { return "EOutOfResources"; }
};
