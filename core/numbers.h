// Number conversion and formatting with the user's decimal separator.
//
// The separator is one process-wide setting: the window reads it from the user's locale at start
// (and again when the locale changes) and every conversion and read-out uses it. Nothing here
// depends on the C library's locale: digits go through std::from_chars / std::to_chars.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vannoque {

// The separator as UTF-8 text ("." or "," in practice; any single character works).
void set_decimal_separator(std::string separator);
const std::string& decimal_separator();

// Text to real: spaces, optional sign, digits with at most one separator, optional exponent
// (E or e, optional sign, digits; a bare E means exponent 0), spaces. The value is correctly
// rounded. Fails with "'%s' is not a valid floating point value"; a value beyond the double
// range is "Floating point overflow"; a tiny value quietly becomes zero or subnormal.
double str_to_float(std::string_view text);

// Text to 32-bit integer: leading spaces, optional sign, decimal digits, or hexadecimal digits
// after $, x, X, 0x or 0X; nothing after the last digit. Fails with
// "'%s' is not a valid integer value".
std::int32_t str_to_int(std::string_view text);

// "%0.nE" with n significant digits (n = 3 ... 6 in use): d.dddE+000, exponent of at least three
// digits. "%0.nF" with n decimals. Both expand the value to 18 significant digits first (ties to
// even), then round that to what is shown with halves away from zero; a zero result carries no
// minus sign.
std::string format_scientific(double value, int significant_digits);
std::string format_fixed(double value, int decimals);

}  // namespace vannoque
