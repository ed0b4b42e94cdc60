// The CSV numbers against std::to_chars's "%.6e", byte for byte: random bit patterns over the
// whole double range, values of every magnitude a spectrum holds, ties and their neighbours,
// powers of ten and the edges of the range.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "csv_number.h"

namespace vannoque {
namespace {

std::string reference(double v) {
    char buffer[64];
    return std::string(buffer,
                       std::to_chars(buffer, buffer + 64, v, std::chars_format::scientific, 6).ptr);
}

std::string ours(double v) {
    QByteArray out;
    append_csv_number(out, v);
    return out.toStdString();
}

TEST(CsvNumber, IsToCharsScientificSixToTheByte) {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> spectrum(-1e4, 1e4);
    std::uniform_real_distribution<double> exponent(-20, 20);
    for (int i = 0; i < 300000; ++i) {
        const double any = std::bit_cast<double>(rng());
        ASSERT_EQ(ours(any), reference(any)) << std::bit_cast<std::uint64_t>(any);
        const double v = spectrum(rng);
        ASSERT_EQ(ours(v), reference(v));
        const double w = std::pow(10.0, exponent(rng));
        ASSERT_EQ(ours(w), reference(w));
    }
    // Ties of the seventh digit (exactly representable ones among them: 1.0000005 is not, 2^-k
    // multiples are), their neighbours, powers of ten, rounding up to the next power.
    for (int k = -310; k <= 308; ++k) {
        for (const double m : {1.0, 1.0000005, 9.9999995, 9.99999949999, 2.5, 1.25, 1.953125}) {
            const double v = m * std::pow(10.0, k);
            for (const double x : {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY), -v})
                ASSERT_EQ(ours(x), reference(x)) << x;
        }
    }
    const double edges[] = {0.0,
                            -0.0,
                            1.0000005,
                            0.5,
                            0.1,
                            1e-300,
                            5e-324,
                            1e308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            INFINITY,
                            -INFINITY,
                            NAN,
                            999999.5,
                            9999999.5,
                            1234567.5};
    for (const double x : edges) ASSERT_EQ(ours(x), reference(x)) << x;
}

}  // namespace
}  // namespace vannoque
