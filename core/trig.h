// Sine and cosine of an extended argument, both at once.
//
// glibc's sinl/cosl reduce every argument beyond π/4 with the multi-precision Payne–Hanek method,
// which costs more than the rest of a Duhamel run together. The arguments here (wn·t) stay far
// below 8192, where a Cody–Waite reduction with π/2 split in three parts is exact enough: the
// first two parts have 50 bits, so k·part is exact for k < 2^13 and x − k·p1 is exact (Sterbenz).
// The results agree with sinl/cosl to an ulp of long double; larger arguments go to sinl/cosl.
#pragma once

#include <cmath>
#include <limits>

namespace vannoque {

// The split of π/2 below and the exactness argument assume the x87 format's 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64,
              "sincos_ext needs long double with a 64-bit significand");

inline void sincos_ext(long double x, long double& s, long double& c) {
    if (!(std::fabs(x) < 8192.0L)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    constexpr long double kTwoOverPi = 0.636619772367581343075535053490057448L;
    constexpr long double kPio2_1 = 0x3243f6a8885a3p-49L;
    constexpr long double kPio2_2 = 0x234c4c6628b81p-103L;
    constexpr long double kPio2_3 = -0x8f8cbb5bf6c7ddd6p-169L;
    // lrint is one fistp; nearbyint saves and restores the whole FPU environment, which alone
    // would cost as much as the sine.
    const long q = std::lrint(x * kTwoOverPi);
    const long double k = static_cast<long double>(q);
    const long double r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;  // |r| ≲ π/4
    const long double sr = std::sin(r), cr = std::cos(r);
    switch (q & 3) {
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

}  // namespace vannoque
