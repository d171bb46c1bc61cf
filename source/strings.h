#pragma once

#include <string>
#include <vector>

// An ordered list of lines that an operation fills: the list box of the window, or a plain vector
// in the command line and the tests.
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Clear() = 0;
  // Appends a line at the end. A list that can take no further line raises its own failure.
  virtual void Add(const std::string& line) = 0;
};

class TStringVector : public TStrings {
 public:
  void Clear() override { lines_.clear(); }
  void Add(const std::string& line) override { lines_.push_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};
