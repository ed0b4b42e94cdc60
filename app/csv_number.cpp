#include "csv_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vannoque {
namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};  // exact in double

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%.6e" of a normal double whose 7-digit rounding is decided by one exact power of ten:
// a·10^k (or a/10^-k) lies within one rounding, 2^-53 relative, of the true product, at most
// 1.2·10⁻⁹ on a value below 10⁷ (two roundings after a second division by ten), so a fraction
// farther than 10⁻⁸ from one half rounds as the exact value does. nullptr otherwise.
char* fast(char* p, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return nullptr;  // zero, subnormal, infinity, NaN
    const double a = std::fabs(value);
    int e = ((biased - 1023) * 78913) >> 18;  // floor(e2·log10 2): the exponent or one below
    const int k = 6 - e;
    double scaled;
    if (k >= 0 && k <= 22)
        scaled = a * kPowers[k];
    else if (k < 0 && k >= -22)
        scaled = a / kPowers[-k];
    else
        return nullptr;
    if (scaled >= 1e7) {
        scaled /= 10;
        ++e;
    }
    if (!(scaled >= 1e6 && scaled < 1e7)) return nullptr;
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-8) return nullptr;
    std::uint32_t digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits == 10000000) {
        digits = 1000000;
        ++e;
    }
    if (value < 0) *p++ = '-';
    char d[7];
    for (int i = 6; i >= 0; --i) {
        d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    *p++ = d[0];
    *p++ = '.';
    std::memcpy(p, d + 1, 6);
    p += 6;
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    unsigned magnitude = static_cast<unsigned>(e < 0 ? -e : e);
    if (magnitude >= 100) {
        *p++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    std::memcpy(p, kPairs + 2 * magnitude, 2);
    return p + 2;
}

}  // namespace

char* format_csv_number(char* buffer, double value) {
    if (char* end = fast(buffer, value)) return end;
    return std::to_chars(buffer, buffer + 32, value, std::chars_format::scientific, 6).ptr;
}

void append_csv_number(QByteArray& out, double value) {
    char buffer[32];
    out.append(buffer, format_csv_number(buffer, value) - buffer);
}

}  // namespace vannoque
