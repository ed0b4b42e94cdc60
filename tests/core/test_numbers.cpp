/*
 * Tests for the number layer: str_to_float and str_to_int throwing quoted messages, read_number
 * and read_whole_number reporting a NumberRead status, and format_scientific and format_fixed
 * rounding halves away from zero. The helpers real, scientific and fixed pass kPoint so most cases
 * can omit the separator. Each table runs its cases under SCOPED_TRACE so a failure names the
 * input. Refusals are checked by comparing the exact text that thrown_message captures.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "numbers.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// The conversions and formats with the point, as most cases read.
double real(std::string_view text) {
    // Fixes the point as separator; tests of a regional separator call str_to_float directly
    // instead.
    return str_to_float(text, kPoint);
}
std::string scientific(double value, int digits) {
    return format_scientific(value, digits, kPoint);
}
std::string fixed(double value, int decimals) {
    return format_fixed(value, decimals, kPoint);
}

// A text and the exact double it must read as. EXPECT_EQ alone would accept 0.0 for -0.0, so the
// loop below also checks the sign bit.
struct RealCase {
    const char* text;
    double want;
};

TEST(TextToReal, AcceptsTheConventionsSyntax) {
    const RealCase cases[] = {
        {"2700", 2700},
        {"9.86", 9.86},
        {" -12.5 ", -12.5},
        {"+5", 5},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},  // a separator alone reads as zero
        {"-.", -0.0},
        {"1e-3", 0.001},
        {"1E+02", 100},
        {"5e", 5},  // an exponent letter without digits is exponent 0
        {"5E-", 5},
        {"0.1", 0.1},  // correctly rounded, not accumulated digit by digit
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.30000000000000001666", 0.30000000000000004},  // just above the midpoint of two doubles
        {"1.7976931348623157e308", DBL_MAX},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},  // subnormal, kept
        {"1e-400", 0},                                         // too small: quietly zero
        {"-1e-400", -0.0},
        {"000000000000000000001", 1},
        {"1e0000000000000000000000002", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double got = real(c.text);
        EXPECT_EQ(got, c.want);
        // Needed because -0.0 == 0.0: "-." and "-1e-400" must keep the minus, and "1e-400" must
        // not gain one.
        EXPECT_EQ(std::signbit(got), std::signbit(c.want));
    }
}

TEST(TextToReal, RefusesEverythingElseWithTheTextQuoted) {
    // Spaces are trimmed (" -12.5 " reads) but a tab on either side is refused, and so is a
    // fullwidth digit. A lone sign or an exponent without a mantissa is also refused.
    const char* bad[] = {"",     "   ", "\t1", "1\t",   "1,5",  "1.5.2", "e5",  "+",
                         "-",    "+-1", "1 2", "1e5.5", "0x10", "inf",   "nan", "1_000",
                         "1e 5", "- 1", "$10", "1e+-3", "12a",  "１"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The message quotes the text as given, so the empty input yields "'' is not a valid
        // floating point value".
        EXPECT_EQ(thrown_message([&] { real(text); }),
                  "'" + std::string(text) + "' is not a valid floating point value");
    }
}

TEST(TextToReal, ValuesBeyondTheDoubleRangeOverflow) {
    // Overflow throws a message that does not quote the text. Underflow such as "1e-400" returns
    // zero instead.
    for (const char* text : {"1e400", "-1e400", "1.8e308", "1e999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrown_message([&] { real(text); }), "Floating point overflow");
    }
}

// With "," as separator, "1.5" is refused: str_to_float accepts only the separator passed in.
TEST(TextToReal, UsesTheRegionalSeparatorOnly) {
    EXPECT_EQ(str_to_float("1,5", ","), 1.5);
    EXPECT_EQ(str_to_float(" ,25 ", ","), 0.25);
    EXPECT_EQ(str_to_float("-3,5E1", ","), -35);
    EXPECT_EQ(thrown_message([] { str_to_float("1.5", ","); }),
              "'1.5' is not a valid floating point value");
}

// The grammar of numbers written for a program: values worked out by hand, each case beside the
// boundary it stands on.
TEST(NumberForAProgram, ReadsTheOneGrammar) {
    // This grammar is stricter than str_to_float's, since "." alone, "1e" and "+" are refused
    // here. It is looser in that tabs around the number are accepted.
    const RealCase numbers[] = {
        {"1", 1},         {"+1", 1},          {"-1", -1},       {"-0", -0.0},
        {"+0", 0},        {".5", 0.5},        {"5.", 5},        {"-.5", -0.5},
        {"1e3", 1000},    {"1E3", 1000},      {"1e+3", 1000},   {"1e-3", 0.001},
        {"2.5e-1", 0.25}, {" 1", 1},          {"1 ", 1},        {"\t1\t", 1},
        {"007", 7},       {"0.1", 0.1},       {"1.7976931348623157e308", DBL_MAX},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1e-400", 0},    {"-1e-400", -0.0},  // below the smallest subnormal: rounded
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.text);
        // Seeded with 99, a value no case expects, so each Number result is shown to have written
        // got.
        double got = 99;
        ASSERT_EQ(read_number(c.text, got), NumberRead::Number);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(std::signbit(got), std::signbit(c.want));
    }
    const char* refused[] = {"",    " ",   ".",     "+",     "-",    "+-1",  "1e",  "1e+",
                             "e5",  ".e5", "1 2",   "1,5",   "1.2.3", "0x10", "0x1p3", "inf",
                             "-inf", "nan", "infinity", "1D3", "1d-3", "1_000", "1e 5", "12a",
                             "$10", "- 1", "１"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        double got = 99;
        EXPECT_EQ(read_number(text, got), NumberRead::NotNumber);
    }
    // Overflow is a status of its own rather than NotNumber. An underflow still reads as Number
    // with a signed zero.
    for (const char* text : {"1e400", "-1e400", "1.8e308", "1e999999999999999999"}) {
        SCOPED_TRACE(text);
        double got = 99;
        EXPECT_EQ(read_number(text, got), NumberRead::OutOfRange);
    }
    // number_refusal gives the phrase that describes each refusal status.
    EXPECT_STREQ(number_refusal(NumberRead::NotNumber), "is not a number");
    EXPECT_STREQ(number_refusal(NumberRead::OutOfRange), "lies outside the double range");
}

// Another separator may stand for the point, once; a text with both is no number.
TEST(NumberForAProgram, TakesAnotherSeparatorInThePointsPlace) {
    double got = 0;
    // Unlike str_to_float, the point still reads here when another separator is given. A text may
    // use one or the other, but not both.
    ASSERT_EQ(read_number("-12,5", got, ","), NumberRead::Number);
    EXPECT_EQ(got, -12.5);
    ASSERT_EQ(read_number("-12.5", got, ","), NumberRead::Number);
    EXPECT_EQ(got, -12.5);
    ASSERT_EQ(read_number(",5e1", got, ","), NumberRead::Number);
    EXPECT_EQ(got, 5);
    // "1,5e" fails for its empty exponent, not for its separator, because this grammar refuses
    // "1e" as well.
    for (const char* text : {"1,5.0", "1,2,3", ",", "1,5e"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_number(text, got, ","), NumberRead::NotNumber);
    }
    // With no separator argument only the point is taken.
    EXPECT_EQ(read_number("1,5", got), NumberRead::NotNumber);  // the point's grammar
}

TEST(NumberForAProgram, ReadsWholeNumbers) {
    // Whole numbers are long long, so "-0" reads as plain 0 with no sign to check.
    struct Case {
        const char* text;
        long long want;
    } const whole[] = {{"4", 4}, {"+4", 4}, {" 4 ", 4}, {"-3", -3}, {"-0", 0}, {"007", 7},
                       {"9223372036854775807", 9223372036854775807LL}};
    for (const auto& c : whole) {
        SCOPED_TRACE(c.text);
        long long got = 99;
        ASSERT_EQ(read_whole_number(c.text, got), NumberRead::Number);
        EXPECT_EQ(got, c.want);
    }
    for (const char* text : {"", "+", "4.0", "4.", "1e3", "0x10", "inf", "1,5", "4 4", "four"}) {
        SCOPED_TRACE(text);
        long long got = 99;
        EXPECT_EQ(read_whole_number(text, got), NumberRead::NotNumber);
    }
    long long got = 0;
    // One past 9223372036854775807 gives OutOfRange, while a fractional or exponent form gives
    // NotNumber.
    EXPECT_EQ(read_whole_number("9223372036854775808", got), NumberRead::OutOfRange);
}

struct IntCase {
    const char* text;
    std::int32_t want;
};

// A leading "$", "x", "X" or "0x" selects hexadecimal, and a sign may come before it. The result
// is 32-bit, so "$7FFFFFFF" is the largest hexadecimal value accepted.
TEST(TextToInteger, AcceptsDecimalAndHexadecimalForms) {
    const IntCase cases[] = {
        {"2000", 2000},
        {"   2000", 2000},
        {"+7", 7},
        {"-5", -5},
        {"00012", 12},
        {"$1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$7FFFFFFF", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str_to_int(c.text), c.want);
    }
}

TEST(TextToInteger, RefusesEverythingElseWithTheTextQuoted) {
    // Leading spaces are accepted but a trailing space or a tab is refused. Out-of-range values
    // such as "2147483648" get the same "not a valid integer" message as malformed text, unlike
    // the float overflow message.
    const char* bad[] = {"",          " ",   "2000 ", "2147483648", "-2147483649",
                         "$80000000", "0x",  "$",     "1.0",        "1e3",
                         "\t1",       "--1", "1 2",   "0xG",        "99999999999999999999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(thrown_message([&] { str_to_int(text); }),
                  "'" + std::string(text) + "' is not a valid integer value");
    }
}

// digits is the count of significant digits for scientific and the count of decimals for fixed.
struct FormatCase {
    double value;
    int digits;
    const char* want;
};

// The exponent always carries a sign and three digits, and -0.0 prints without a minus. Rounding
// works on the stored binary value, so 1.115 and -0.00012345 round down.
TEST(Formatting, ScientificRoundsHalvesAwayFromZero) {
    const FormatCase cases[] = {
        {0.0, 3, "0.00E+000"},
        {-0.0, 3, "0.00E+000"},
        {1, 3, "1.00E+000"},
        {16.547920455440746, 3, "1.65E+001"},  // wn of the window's defaults
        {1.125, 3, "1.13E+000"},               // an exact half goes up, not to even
        {-1.125, 3, "-1.13E+000"},
        {1.115, 3, "1.11E+000"},   // 1.115 is stored just below the half
        {9.9951, 3, "1.00E+001"},  // the carry adds a digit and moves the exponent
        {9.9949, 3, "9.99E+000"},
        {3, 5, "3.0000E+000"},
        {3, 4, "3.000E+000"},
        {0.5, 6, "5.00000E-001"},
        {-0.5, 6, "-5.00000E-001"},
        {1e100, 3, "1.00E+100"},
        {DBL_MAX, 6, "1.79769E+308"},
        {1.5e-310, 3, "1.50E-310"},
        {4.9406564584124654e-324, 4, "4.941E-324"},
        {123456.5, 6, "1.23457E+005"},
        {-0.00012345, 4, "-1.234E-004"},  // stored as -1.23449999999999992e-4: below the half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(scientific(c.value, c.digits), c.want);
    }
}

// A value that rounds to zero at the given decimals prints with no minus sign: -0.0004 at 3
// decimals gives "0.000".
TEST(Formatting, FixedRoundsHalvesAwayFromZero) {
    const FormatCase cases[] = {
        {0, 3, "0.000"},
        {-0.0, 3, "0.000"},
        {0.00049, 3, "0.000"},
        {0.0005, 3, "0.001"},
        {0.9999, 3, "1.000"},
        {9.9996, 3, "10.000"},
        {-0.0004, 3, "0.000"},  // rounds to zero: no minus sign
        {-0.0005, 3, "-0.001"},
        {0.05, 3, "0.050"},
        {6, 3, "6.000"},
        {0.04, 3, "0.040"},
        {1e-300, 6, "0.000000"},
        {0.3, 6, "0.300000"},
        {0.3797024, 6, "0.379702"},
        {2.5e-7, 6, "0.000000"},  // 2.49999...e-7 in binary, below half
        {5e-7, 6, "0.000000"},    // 4.99999999999999977e-7: below the half
        {std::nextafter(5e-7, 1.0), 6, "0.000001"},
        {1e20, 3, "100000000000000000000.000"},
        {123456789012345678.0, 3, "123456789012345680.000"},  // 18 digits, then zeros
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(fixed(c.value, c.digits), c.want);
    }
}

// The separator passed in replaces the point in the output.
TEST(Formatting, UsesTheRegionalSeparator) {
    EXPECT_EQ(format_fixed(0.04, 3, ","), "0,040");
    EXPECT_EQ(format_scientific(-0.5, 6, ","), "-5,00000E-001");
}

// Infinities, NaN, a digit count of 0 or 19, and negative decimals all throw
// std::invalid_argument.
TEST(Formatting, RefusesWhatNoReadOutHolds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(scientific(inf, 5), std::invalid_argument);
    EXPECT_THROW(scientific(-inf, 5), std::invalid_argument);
    EXPECT_THROW(scientific(nan, 5), std::invalid_argument);
    EXPECT_THROW(fixed(inf, 3), std::invalid_argument);
    EXPECT_THROW(fixed(nan, 3), std::invalid_argument);
    EXPECT_THROW(scientific(1.5, 0), std::invalid_argument);
    EXPECT_THROW(scientific(1.5, 19), std::invalid_argument);
    EXPECT_THROW(fixed(1.5, -1), std::invalid_argument);
    // With one significant digit, 1.5 rounds its half away from zero to 2, leaving no separator in
    // the result.
    EXPECT_EQ(scientific(1.5, 1), "2E+000");  // the smallest digit counts still format
    EXPECT_EQ(fixed(1.5, 0), "2");
}

// with_full_stop appends "." unless the text is empty or already ends in a stop, quote, bracket,
// apostrophe, comma, hyphen or space. A slash, a digit or a non-ASCII character still gets the
// stop.
TEST(ErrorText, FullStopRule) {
    struct Case {
        const char* message;
        const char* want;
    } const cases[] = {
        {"", ""},
        {"Range check error", "Range check error."},
        {"Ends with a stop.", "Ends with a stop."},
        {"quoted \"x\"", "quoted \"x\""},
        {"paren)", "paren)"},
        {"apostrophe'", "apostrophe'"},
        {"comma,", "comma,"},
        {"hyphen-", "hyphen-"},
        {"space ", "space "},
        {"slash/", "slash/."},
        {"digit 7", "digit 7."},
        {"中文", "中文."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(with_full_stop(c.message), c.want);
    }
}

}  // namespace
}  // namespace vannoque
