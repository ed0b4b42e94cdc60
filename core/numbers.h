// Number conversion and formatting with a given decimal separator.
//
// The separator is a parameter of every conversion and format: the window passes the one of the
// user's locale, files that are always written with the point pass ".". Any single character
// works, given as UTF-8 text. Nothing here depends on the C library's locale: digits go through
// std::from_chars / std::to_chars.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vannoque {

inline constexpr std::string_view kPoint = ".";

// Text to real: spaces, optional sign, digits with at most one separator, optional exponent
// (E or e, optional sign, digits; a bare E means exponent 0), spaces. The value is correctly
// rounded. Fails with "'%s' is not a valid floating point value"; a value beyond the double
// range is "Floating point overflow"; a tiny value quietly becomes zero or subnormal.
double str_to_float(std::string_view text, std::string_view separator);

// Text to 32-bit integer: leading spaces, optional sign, decimal digits, or hexadecimal digits
// after $, x, X, 0x or 0X; nothing after the last digit. Fails with
// "'%s' is not a valid integer value".
std::int32_t str_to_int(std::string_view text);

// "%0.nE" with n significant digits (n = 3 ... 6 in use): d.dddE+000, exponent of at least three
// digits. "%0.nF" with n decimals. Both expand the value to 18 significant digits first (ties to
// even), then round that to what is shown with halves away from zero; a zero result carries no
// minus sign. Infinity, NaN and digit counts outside 1 ... 18 (0 ... 18 decimals) are no input
// of theirs: they throw std::invalid_argument.
std::string format_scientific(double value, int significant_digits, std::string_view separator);
std::string format_fixed(double value, int decimals, std::string_view separator);

}  // namespace vannoque
