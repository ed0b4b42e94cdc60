// The one error type of the program. Its what() is already the message the user reads in the
// error box, so nothing between the fault and the box rewrites it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vannoque {

class AppError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The messages of arithmetic and sizing faults, word for word.
namespace msg {
inline constexpr const char* kDivByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOp = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kRangeCheck = "Range check error";
inline constexpr const char* kNoRecord = "No ground-motion record has been imported";
inline constexpr const char* kNoPeriod = "The period range holds no period";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kCommandRunning =
    "Another command is still running; wait for it to finish or cancel it, then try again";
}  // namespace msg

[[noreturn]] void fail(std::string message);

// "'%s' is not a valid floating point value" and its integer sibling, with the text as read.
[[noreturn]] void fail_not_real(std::string_view text);
[[noreturn]] void fail_not_integer(std::string_view text);

// The error box's text: a full stop is added unless the message is empty or already ends in a
// full stop or any character of lower code (space, quotes, parentheses, comma, hyphen ...).
std::string with_full_stop(std::string message);

}  // namespace vannoque
