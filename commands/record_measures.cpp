/*
 * Computes a record's intensity measures with the core's formulas and writes them as one line.
 * record_measures leaves every measure empty for fewer than two samples and only the duration
 * empty for an all-zero record. measures_line shows each empty measure as "—" and appends the
 * reason, and three_digits writes each value to three significant digits with the user's decimal
 * separator.
 */
#include "record_measures.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "measures.h"

namespace vannoque {
namespace {

QString with_separator(const char* begin, const char* end, const std::string& separator) {
    // Only the point is replaced, since to_chars writes no grouping characters.
    return QString::fromLatin1(begin, end - begin).replace(u'.', QString::fromStdString(separator));
}

}  // namespace

RecordMeasures record_measures(std::span<const double> record, double dt, double gravity) {
    RecordMeasures m;
    if (record.size() < 2) return m;
    const GroundPeaks peaks = ground_peaks(record, dt);
    m.pga_g = peaks.pga / gravity;
    m.pgv_mm_s = peaks.pgv;
    m.arias_m_s = arias_intensity(record, dt, gravity);
    // A record that is zero throughout keeps its duration empty; otherwise D5–95 is the time
    // between the 5 % and 95 % points of the Husid curve.
    if (std::any_of(record.begin(), record.end(), [](double a) { return a != 0; }))
        m.d5_95_s = husid_time(record, dt, 0.95) - husid_time(record, dt, 0.05);
    return m;
}

QString three_digits(double value, const std::string& separator) {
    if (!std::isfinite(value)) return QStringLiteral("—");
    if (value == 0) return QStringLiteral("0");
    char digits[32];
    // The exponent of the value once rounded to three digits: 9.996 is 1.00e+01.
    const auto sci =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 2);
    const char* e = std::find(digits, sci.ptr, 'e');
    // to_chars writes no terminating NUL: the exponent is read within what it wrote.
    int exponent = 0;
    // Skips the 'e' and a '+' sign but leaves a '-' for from_chars to read, so "1.23e-05" gives
    // -5.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sci.ptr, exponent);
    if (exponent < -4 || exponent >= 6)  // "1.23e-05" as "1.23e-5"
        return with_separator(digits, e, separator) + u'e' + QString::number(exponent);
    // A precision of 2 − exponent keeps three significant digits: 0.348 (exponent -1) gets 3
    // decimals and 334 (exponent 2) none, while 1235 (exponent 3) is clamped to 0 decimals and
    // shows all four digits.
    const auto fixed = std::to_chars(digits, digits + sizeof digits, value,
                                     std::chars_format::fixed, std::max(0, 2 - exponent));
    return with_separator(digits, fixed.ptr, separator);
}

QString measures_line(const RecordMeasures& m, const std::string& separator) {
    const auto value = [&](const std::optional<double>& v, const char* unit) {
        return v ? three_digits(*v, separator) + u' ' + QString::fromUtf8(unit)
                 : QStringLiteral("—");
    };
    QString line = QStringLiteral("PGA ") + value(m.pga_g, "g") + QStringLiteral("   PGV ") +
                   value(m.pgv_mm_s, "mm/s") + QStringLiteral("   Arias ") +
                   value(m.arias_m_s, "m/s") + QStringLiteral("   D5–95 ") + value(m.d5_95_s, "s");
    // An empty PGA happens only below two samples, when every measure is empty, so it is tested
    // before the duration.
    if (!m.pga_g)
        line += QCoreApplication::translate("vannoque::Commands", " (fewer than 2 samples)");
    else if (!m.d5_95_s)
        line += QCoreApplication::translate("vannoque::Commands", " (the record is zero throughout)");
    return line;
}

}  // namespace vannoque
