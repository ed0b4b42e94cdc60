// Record files for the import tests, written as their networks write them.
#pragma once

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vannoque::testing {

// Values in fixed columns, per_line to a line, as the networks' Fortran formats write them
// ("%5d" takes the values as integers).
inline QByteArray fixed_lines(const std::vector<double>& values, int per_line, const char* pattern) {
    QByteArray out;
    const bool integer = std::strchr(pattern, 'd') != nullptr;
    for (std::size_t k = 0; k < values.size(); ++k) {
        char text[64];
        if (integer)
            std::snprintf(text, sizeof text, pattern, int(values[k]));
        else
            std::snprintf(text, sizeof text, pattern, values[k]);
        out += text;
        if ((k + 1) % std::size_t(per_line) == 0 || k + 1 == values.size()) out += '\n';
    }
    return out;
}

// A CSMIP/DMG V2 channel in the given units (cm/s² by default), as the network writes it: the
// header's peak as given, the samples, then velocity and displacement of the same count.
inline QByteArray dmg_channel(int n, const char* orientation, int code, const char* peak,
                       const std::vector<double>& accel, const char* units = "cm/sec2") {
    std::vector<double> ints(100, 0), reals(100, 0);
    ints[23] = 2014;
    ints[26] = code;
    QByteArray text;
    char line[128];
    std::snprintf(line, sizeof line,
                  "Corrected accelerogram   58667-L2866-14236.52       Chan %2d:  %-10s from\n", n,
                  orientation);
    text += line;
    text +=
        "Uncorrected Accelerogram Data             Processed: 08/24/14, CGS  667bv052\n"
        "Rcrd of Sun Aug 24, 2014 03:20:33.0 PDT               (Avol1 v0.8, 5/14 CSMIP)\n"
        "CSMIP Preliminary Processing            (Origin:  To be determined)\n"
        "58667-L2866-14236.52                 Start time:  8/24/14, 10:20:33.0 UTC (GPS)\n"
        "Station No. 58667   37.973N, 122.038W    Etna    s/n 2866  (2 Chns of  3 at Sta)\n"
        "Concord - Clayton & Ellis                 CGS   Data: Acceleration\n";
    std::snprintf(line, sizeof line, "Chan %2d:  %s\n", n, orientation);
    text += line;
    for (int k = 9; k <= 17; ++k) text += "text line of the header\n";
    text += QByteArray("Peak acceleration =    ") + peak + "    cm/sec/sec  at   32.570   sec.\n";
    for (int k = 19; k <= 25; ++k) text += "text line of the header\n";
    text += fixed_lines(ints, 16, "%5d");
    text += fixed_lines(reals, 8, "%10.4f");
    const std::string count = std::to_string(accel.size());
    text += "  " + QByteArray::fromStdString(count) +
            " points of accel data equally spaced at  .010 sec, in " + units + ". (8f10.6)\n";
    text += fixed_lines(accel, 8, "%10.6f");
    text += "  " + QByteArray::fromStdString(count) +
            " points of veloc data equally spaced at  .010 sec, in cm/sec.  (8f10.7)\n";
    text += fixed_lines(std::vector<double>(accel.size(), 0.25), 8, "%10.7f");
    text += "  " + QByteArray::fromStdString(count) +
            " points of displ data equally spaced at  .010 sec, in cm.      (8f10.7)\n";
    text += fixed_lines(std::vector<double>(accel.size(), -0.5), 8, "%10.7f");
    std::snprintf(line, sizeof line, "/&  ----------  End of data for channel %2d  ----------\n",
                  n);
    text += line;
    return text;
}

// Ten periods of a = 9800·sin(2π·i/20) mm/s², 201 samples (both ends 0), one to a line, with the
// decimal separator given. With dt = 0.01 s, worked by hand from the trapezoidal integrals:
//   PGA   = 9800 / 9800 = 1 g (0.99932 g at standard gravity, which would read "0.999 g")
//   PGV   = A·dt·Σ_{j=1..9} sin(jπ/10) = A·dt·cot(π/20) = 98 · 6.31375 = 618.75 mm/s
//   ∫a²dt = dt·A²·Σ sin² = dt·A²·(10 per period · 10 periods) = 9.604e7 mm²/s³
//   Arias = π/(2·9800) · 9.604e7 / 1000 = 4.9·π = 15.394 m/s
//   D5–95: each half-period holds 5 % of ∫a², so H reaches 5 % at 0.1 s and 95 % at 1.9 s
inline QByteArray sine_record(const char* separator = ".") {
    QByteArray text;
    for (int i = 0; i <= 200; ++i)
        text += QByteArray::number(9800 * std::sin(2 * M_PI * i / 20), 'g', 17)
                    .replace(".", separator) +
                '\n';
    return text;
}
// Its measures as the window's line gives them at g = 9800 mm/s².
inline constexpr const char* kSineRecordLine =
    "PGA 1.00 g   PGV 619 mm/s   Arias 15.4 m/s   D5–95 1.80 s";

}  // namespace vannoque::testing
