/*
 * Builds the whole AT2 file in a local buffer: the record, time step and gravity are checked
 * first, then the four header lines are added, then each sample is converted to g and formatted by
 * append_sample. A throw at any step returns nothing, so no partial file ever leaves this
 * function.
 */
#include "at2_writer.h"

#include <charconv>
#include <cmath>
#include <string>

#include "errors.h"

namespace vannoque {
namespace {

// "%15.7E" without the C library, whose output follows the locale once QApplication has set it.
void append_sample(QByteArray& out, double value) {
    char buffer[32];
    // Precision 7 gives one digit, the point and seven decimals; for example, 0.0123 becomes
    // "1.2300000e-02", 13 characters, padded to 15 below.
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 7).ptr;
    for (char* c = buffer; c != end; ++c)
        if (*c == 'e') *c = 'E';
    const auto length = static_cast<qsizetype>(end - buffer);
    if (length < 15) out.append(15 - length, ' ');
    out.append(buffer, length);
}

}  // namespace

QByteArray at2_bytes(std::span<const double> samples, double dt, std::string_view title,
                     double gravity) {
    if (samples.empty()) fail("an AT2 file needs at least one sample");
    // Written as !(dt > 0) so that a NaN time step is refused as well.
    if (!(dt > 0) || !std::isfinite(dt)) fail("an AT2 file needs a time step above 0");
    if (!(gravity > 0) || !std::isfinite(gravity)) fail("gravity must be above 0");
    QByteArray out = "PEER NGA STRONG MOTION DATABASE RECORD\n";
    std::string line(title);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    out.append(line.data(), qsizetype(line.size()));
    out += "\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS=";
    const std::string npts = std::to_string(samples.size());
    // Pads the count to width 7; for example, 7995 gets three spaces.
    out.append(qsizetype(npts.size() < 7 ? 7 - npts.size() : 0), ' ');
    out.append(npts.data(), qsizetype(npts.size()));
    out += ", DT=";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, dt).ptr;
    out += "   ";
    out.append(buffer, end - buffer);
    out += " SEC\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double g = samples[i] / gravity;
        // A huge sample divided by gravity can overflow to infinity, so the check comes after the
        // division.
        if (!std::isfinite(g))
            fail("sample " + std::to_string(i + 1) + " of the record is not a finite number");
        append_sample(out, g);
        // Breaks after every fifth sample and after the last; for example, 7 samples give lines of
        // 5 and 2.
        out += (i % 5 == 4 || i + 1 == samples.size()) ? '\n' : ' ';
    }
    return out;
}

}  // namespace vannoque
