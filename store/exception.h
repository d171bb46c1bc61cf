#pragma once

#include <exception>
#include <string>

// The base of every failure the system raises. The error box shows Message(); the start-up failure
// box also names ClassName().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }

  // A line that says more of the failure's cause, added where that cause is known, behind the
  // message.
  void AddLine(const std::string& line) { message_ += '\n' + line; }

 private:
  std::string message_;
};
