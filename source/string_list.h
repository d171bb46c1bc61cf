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
  // Bracket a run of Clear and Add calls, so that a list shown on the screen is drawn once, at the
  // end, and not for every line. EndUpdate comes also when the run ends by an exception.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() noexcept {}
};

// Holds a list in its update for a scope.
class TStringsUpdate {
 public:
  explicit TStringsUpdate(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
  TStringsUpdate(const TStringsUpdate&) = delete;
  TStringsUpdate& operator=(const TStringsUpdate&) = delete;
  ~TStringsUpdate() { strings_.EndUpdate(); }

 private:
  TStrings& strings_;
};

class TStringVector : public TStrings {
 public:
  void Clear() override { lines_.clear(); }
  void Add(const std::string& line) override { lines_.push_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Hands the lines over, leaving the list empty.
  std::vector<std::string> TakeLines() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};
