// Numbers in messages: the shortest text that reads back to the same double, with the point
// whatever the locale (0.01, 1e-07, 250).
#pragma once

#include <charconv>
#include <string>

namespace vannoque {

inline std::string plain_number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace vannoque
