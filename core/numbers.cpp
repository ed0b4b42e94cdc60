#include "numbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "errors.h"

namespace vannoque {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Correctly rounded conversion of a normalised ASCII number ("-123.45e-6"). from_chars reports
// both overflow and total underflow as out of range without a value; strtod in the C locale
// then tells the two apart and gives the rounded tiny value.
double parse_ascii(const std::string& ascii) {
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc() && end == ascii.data() + ascii.size()) return value;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    value = strtod_l(ascii.c_str(), nullptr, c_locale);
    if (std::isinf(value)) fail(msg::kOverflow);
    return value;
}

// Digits of |value| to 18 significant places, ties to even, and the decimal exponent of the
// first digit: value = 0.d1d2...d18 * 10^(exponent + 1).
struct Expansion {
    std::string digits;  // exactly 18 characters
    int exponent = 0;
    bool negative = false;
};

Expansion expand18(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    Expansion e;
    if (text.front() == '-') {
        e.negative = true;
        text.remove_prefix(1);
    }
    const auto mark = text.find('e');
    for (char c : text.substr(0, mark))
        if (is_digit(c)) e.digits += c;
    std::from_chars(text.data() + mark + 1 + (text[mark + 1] == '+'), text.data() + text.size(),
                    e.exponent);
    return e;
}

// Rounds a digit string to its first `keep` digits, halves away from zero. Returns true when the
// carry ran out of the front (999 -> 1000): digits then holds "1" and `keep` zeros.
bool round_digits(std::string& digits, std::size_t keep) {
    const bool up = keep < digits.size() && digits[keep] >= '5';
    digits.resize(keep, '0');
    if (!up) return false;
    for (std::size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

bool all_zero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

// Every value the program formats is finite (faults stop infinities and NaN before they are
// stored), and the formats show at most the 18 digits of the expansion.
void check_format_input(double value, int digits, int fewest, const char* who) {
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(who) +
                                    ": cannot format a value that is not finite");
    if (digits < fewest || digits > 18)
        throw std::invalid_argument(std::string(who) + ": " + std::to_string(digits) +
                                    " digits is outside " + std::to_string(fewest) + " ... 18");
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The grammar with the point and no blanks. The scan decides what is a number; from_chars then
// converts it (it would take "inf", "nan" and stop short of "5e", and refuses a '+' of its own).
NumberRead read_point(std::string_view s, double& value) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < n && is_digit(s[i])) ++i;
        return i - start;
    };
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < n && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return NumberRead::NotNumber;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return NumberRead::NotNumber;
    }
    if (i != n) return NumberRead::NotNumber;
    const char* first = s.data() + (s.front() == '+' ? 1 : 0);
    const char* last = s.data() + n;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return NumberRead::Number;
    // Out of range: an overflow, or a value below the smallest subnormal, which rounds.
    try {
        value = parse_ascii(std::string(first, last));
        return NumberRead::Number;
    } catch (const AppError&) {
        return NumberRead::OutOfRange;
    }
}

}  // namespace

NumberRead read_number(std::string_view text, double& value, std::string_view separator) {
    text = without_blanks(text);
    const std::size_t at =
        separator.empty() || separator == kPoint ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos) return read_point(text, value);
    if (text.find('.') != std::string_view::npos) return NumberRead::NotNumber;
    std::string pointed(text);
    pointed.replace(at, separator.size(), 1, '.');
    return read_point(pointed, value);
}

NumberRead read_whole_number(std::string_view text, long long& value) {
    text = without_blanks(text);
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const std::size_t first_digit = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == first_digit || i != text.size()) return NumberRead::NotNumber;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    return NumberRead::Number;
}

const char* number_refusal(NumberRead verdict) {
    return verdict == NumberRead::OutOfRange ? "lies outside the double range"
                                             : "is not a number";
}

double str_to_float(std::string_view text, std::string_view separator) {
    const std::string_view sep = separator.empty() ? kPoint : separator;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;

    std::string ascii;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') ascii += '-';
        ++i;
    }
    bool mantissa = false;
    std::string digits;
    while (i < n && is_digit(text[i])) digits += text[i++];
    if (!digits.empty()) mantissa = true;
    if (text.substr(i).starts_with(sep)) {
        i += sep.size();
        mantissa = true;
        digits += '.';
        while (i < n && is_digit(text[i])) digits += text[i++];
    }
    if (!mantissa) fail_not_real(text);

    long long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        // Saturate: beyond a billion the value is infinite or zero whatever the mantissa says.
        while (i < n && is_digit(text[i])) {
            exponent = std::min(exponent * 10 + (text[i++] - '0'), 1'000'000'000LL);
        }
        if (negative) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) fail_not_real(text);

    if (digits == ".") digits = "0";  // a separator alone reads as zero
    ascii += digits;
    ascii += 'e';
    ascii += std::to_string(exponent);
    return parse_ascii(ascii);
}

std::int32_t str_to_int(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    int base = 10;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }

    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long value = 0;
    const std::size_t first_digit = i;
    for (; i < n; ++i) {
        const int d = base == 16 ? hex_value(text[i]) : (is_digit(text[i]) ? text[i] - '0' : -1);
        if (d < 0) break;
        value = value * base + d;
        if (value > limit) fail_not_integer(text);
    }
    if (i == first_digit || i != n) fail_not_integer(text);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string format_scientific(double value, int significant_digits, std::string_view separator) {
    check_format_input(value, significant_digits, 1, "format_scientific");
    Expansion e = expand18(value);
    const auto keep = static_cast<std::size_t>(significant_digits);
    if (round_digits(e.digits, keep)) {
        e.digits.pop_back();
        ++e.exponent;
    }
    if (all_zero(e.digits)) {
        e.exponent = 0;
        e.negative = false;
    }
    std::string out = e.negative ? "-" : "";
    out += e.digits[0];
    if (e.digits.size() > 1) {
        out += separator;
        out.append(e.digits, 1, std::string::npos);
    }
    out += 'E';
    out += e.exponent < 0 ? '-' : '+';
    std::string exp = std::to_string(std::abs(e.exponent));
    if (exp.size() < 3) exp.insert(0, 3 - exp.size(), '0');
    return out + exp;
}

std::string format_fixed(double value, int decimals, std::string_view separator) {
    check_format_input(value, decimals, 0, "format_fixed");
    Expansion e = expand18(value);
    // Digits kept: those of the integer part plus the decimals. Fewer than none means the value
    // lies below half a unit of the last decimal whatever its digits.
    const long long keep = static_cast<long long>(e.exponent) + 1 + decimals;
    std::string kept;  // the kept digits; value = kept * 10^-decimals
    if (keep >= 0) {
        std::string digits = e.digits;
        if (static_cast<std::size_t>(keep) > digits.size()) digits.resize(keep, '0');
        round_digits(digits, static_cast<std::size_t>(keep));
        kept = digits;
    }
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, decimals + 1 - kept.size(), '0');
    const bool negative = e.negative && !all_zero(kept);
    std::string out = negative ? "-" : "";
    out.append(kept, 0, kept.size() - decimals);
    if (decimals > 0) {
        out += separator;
        out.append(kept, kept.size() - decimals, std::string::npos);
    }
    return out;
}

}  // namespace vannoque
