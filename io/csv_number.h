// Numbers in the machine-readable CSV files: "%.6e" with the point, whatever the locale.
#pragma once

#include <QByteArray>
#include <charconv>

namespace vannoque {

inline void append_csv_number(QByteArray& out, double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6).ptr;
    out.append(buffer, end - buffer);
}

}  // namespace vannoque
