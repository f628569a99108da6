// The base of the errors that the program raises itself.
//
// Their messages may quote typed or read text with any byte in it, a NUL
// too, at which what() would end. message() holds the whole text with its
// length; every place that shows or writes a message uses it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vistopa {

class Error : public std::runtime_error {
 public:
  explicit Error(std::string message) : std::runtime_error(message), message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

}  // namespace vistopa
