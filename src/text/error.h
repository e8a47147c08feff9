#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vornel {

// The one error type that commands raise and the UI boundary shows in the
// standard error box. Expected failures are return values instead.
class VornelError : public std::runtime_error {
 public:
  explicit VornelError(const std::string& message) : std::runtime_error(message) {}
};

// Replaces each "%s" of pattern, left to right, with the next argument.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// The text the error box shows: a full stop is added when the last character
// sorts after '.'.
std::string ErrorBoxText(std::string_view message);

}  // namespace vornel
