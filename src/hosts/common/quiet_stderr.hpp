#pragma once
// Standard error kept quiet while a library speaks there in words of its own, which the host says in
// the user's language instead.

namespace tesorivo {

// While it lives, what is written to standard error goes nowhere.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tesorivo
