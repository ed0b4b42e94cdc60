// Number conversion and formatting with a given decimal separator.
//
// Two grammars read the numbers people type, and nothing else reads one:
// - the window's fields (and the window's one-value-a-line record files): str_to_float and
//   str_to_int below, with the locale's separator, as the window has always read them;
// - everything else, written for a program to read: the options of vannoque-spectra and their
//   lists and grids, the keys of a design target, target files, the record files the batch
//   readers take, the Python module's texts: read_number and read_whole_number below.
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

// ---- Numbers written for a program to read ----
//
//   [blanks] [+|-] (digits [. [digits]] | . digits) [(E|e) [+|-] digits] [blanks]
//
// Blanks are spaces and tabs. So "+1", "-0", ".5", "5.", "1e3", " 1" and "1 " are numbers;
// "1e", "0x10", "inf", "nan", "1,5", "1 000", "1.2.3", "1D3", "." and "" are not (a list takes
// "1,5" as two numbers: its comma is no part of a number). The value is correctly rounded; one
// below the smallest subnormal becomes zero or a subnormal without a word, as in the window's
// fields; one beyond the double range is refused. A minus zero stays minus zero: a record's
// sample keeps its sign bit; the caller that means a count or a period decides what -0 is.
//
// With a separator other than the point, that separator may stand for the point once and a text
// holding both is no number: the batch readers' record files under a comma locale read "-12,5"
// and "-12.5" alike.
enum class NumberRead { Number, NotNumber, OutOfRange };
NumberRead read_number(std::string_view text, double& value, std::string_view separator = kPoint);

// Whole numbers (counts, orders): [blanks] [+|-] digits [blanks]; OutOfRange beyond 64 bits.
// "4", "+4", " 4 ", "-3" and "-0" are whole numbers; "4.0", "1e3", "0x10" and "" are not.
NumberRead read_whole_number(std::string_view text, long long& value);

// What a refusal says after the quoted text: "is not a number" or "lies outside the double
// range". One wording for every option, key, list and file.
const char* number_refusal(NumberRead verdict);

// ---- The window's fields ----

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
