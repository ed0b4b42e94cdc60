#include "errors.h"

namespace vannoque {

void fail(std::string message) {
    throw AppError(std::move(message));
}

void fail_not_real(std::string_view text) {
    fail("'" + std::string(text) + "' is not a valid floating point value");
}

void fail_not_integer(std::string_view text) {
    fail("'" + std::string(text) + "' is not a valid integer value");
}

std::string with_full_stop(std::string message) {
    if (message.empty()) return message;
    // Compare as an unsigned byte: the last byte of a UTF-8 character is 0x80 or above, which
    // is a letter for this rule, as a character above '.' would be.
    const auto last = static_cast<unsigned char>(message.back());
    if (last > '.') message += '.';
    return message;
}

}  // namespace vannoque
