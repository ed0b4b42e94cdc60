// Numbers in messages: the shortest text that reads back to the same double, with the point
// whatever the locale; plain digits from 10⁻⁵ to 10¹⁵ (0.01, 600000), an exponent beyond
// (1e-07, 1e+300); "nan" for any NaN.
#pragma once

#include <charconv>
#include <string>

namespace vannoque {

inline std::string plain_number(double value) {
    if (value != value) return "nan";  // whatever its sign bit: x86 makes inf − inf "-nan"
    char text[32];
    const double magnitude = value < 0 ? -value : value;
    const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
    const auto end =
        plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr
              : std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace vannoque
