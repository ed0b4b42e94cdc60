/*
 * Turns spectrum, RotD, intensity-measure and Fourier results into CSV text, and reads back the
 * rows of a measures file. Apart from the Fourier rows, each row starts with its name through
 * quoted, then each value through append_field, which writes the comma before the value. A row is
 * therefore the name followed by comma-led fields, with an empty field where an optional has no
 * value. read_measures_rows undoes measures_row: it checks the header for the SI damping, splits
 * off each row's name, quoted or not, and keeps the line's bytes as they are.
 */
#include "quantities.h"

#include <charconv>

#include "csv_number.h"

namespace vannoque::spectra {

namespace {

void append_number(QByteArray& out, double value) {
    append_csv_number(out, value);
}

void append_field(QByteArray& out, const std::optional<double>& value) {
    out += ',';
    if (value) append_number(out, *value);
}

// Quotes only when the text holds a comma, quote or line break, and doubles each quote inside: a"b
// becomes "a""b" and a,b becomes "a,b".
QByteArray quoted(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return QByteArray(text.data(), qsizetype(text.size()));
    QByteArray q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

}  // namespace

QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows) {
    const QByteArray name = quoted(record);
    QByteArray out;
    // The reserve guesses 100 bytes per row beyond the name; it only spares reallocations and does
    // not limit the output.
    out.reserve(qsizetype(rows.size() * (name.size() + 100)));
    for (const SpectrumRow& r : rows) {
        out += name;
        append_field(out, r.damping);
        append_field(out, r.period);
        append_field(out, r.sd);
        append_field(out, r.sv);
        append_field(out, r.sa);
        append_field(out, r.psv);
        append_field(out, r.psa);
        out += '\n';
    }
    return out;
}

QByteArray rotd_rows(std::string_view pair, double damping, const std::vector<RotdRow>& rows) {
    const QByteArray name = quoted(pair);
    QByteArray out;
    out.reserve(qsizetype(rows.size() * (name.size() + 90)));
    for (const RotdRow& r : rows) {
        out += name;
        for (const double v : {damping, r.period, r.rotd00, r.rotd50, r.rotd100, r.gm})
            append_field(out, v);
        // The angle does not go through append_field: its comma is written here and the number by
        // QByteArray::number, not the format of the other fields.
        out += ',';
        out += QByteArray::number(r.rotd100_angle);
        out += '\n';
    }
    return out;
}

QByteArray measures_row(std::string_view record, const IntensityMeasures& m) {
    QByteArray out = quoted(record);
    for (const double v : {m.pga_g, m.pgv_mm_s, m.pgd_mm, m.arias_m_s, m.d5_75_s, m.d5_95_s,
                           m.cav_m_s, m.si_mm, m.asi_g_s, m.tp_s, m.tm_s})
        append_field(out, v);
    out += '\n';
    return out;
}

QByteArray measures_header(double si_damping) {
    std::string header(kMeasuresHeader);
    // 5 is the length of "SI_mm". Any damping other than kMeasureDamping replaces that column name
    // with si_column's, so a file written at one damping never matches another damping's header.
    if (si_damping != kMeasureDamping)
        header.replace(header.find("SI_mm"), 5, si_column(si_damping));
    return QByteArray::fromStdString(header);
}

std::optional<std::vector<MeasuresRow>> read_measures_rows(const QByteArray& bytes,
                                                           double si_damping) {
    const QByteArray header = measures_header(si_damping);
    if (!bytes.startsWith(header)) return std::nullopt;
    std::vector<MeasuresRow> rows;
    qsizetype i = header.size();
    while (i < bytes.size()) {
        const qsizetype start = i;
        std::string name;
        if (bytes[i] == '"') {  // quoted as measures_row quotes: "" for a quote inside
            for (++i;; ++i) {
                if (i >= bytes.size()) return std::nullopt;
                if (bytes[i] == '"') {
                    if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += bytes[i];
            }
        } else {
            while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\n') name += bytes[i++];
        }
        // The search starts after the name, so a line break inside a quoted name stays within this
        // row's line.
        qsizetype end = bytes.indexOf('\n', i);
        if (end < 0) end = bytes.size();
        // The line runs from the name's start to the break, and a break is appended, so a last row
        // with no final break still ends in one.
        QByteArray line = bytes.mid(start, end - start) + '\n';
        // After the name, eleven comma-led fields give exactly eleven commas. An empty line (zero
        // commas) or a missing field rejects the whole file.
        if (bytes.mid(i, end - i).count(',') != 11) return std::nullopt;
        rows.push_back({std::move(name), std::move(line)});
        // When end is bytes.size(), i moves past the end and the loop stops.
        i = end + 1;
    }
    return rows;
}

QByteArray fourier_rows(const FourierSpectrum& s, const SmoothedSpectrum& smoothed) {
    QByteArray out;
    out.reserve(qsizetype((s.frequency.size() + smoothed.frequency.size()) * 36));
    for (std::size_t k = 0; k < s.frequency.size(); ++k) {
        out += "FAS,";
        append_number(out, s.frequency[k]);
        append_field(out, s.amplitude[k]);
        out += '\n';
    }
    for (std::size_t k = 0; k < smoothed.frequency.size(); ++k) {
        out += "FAS_smoothed,";
        append_number(out, smoothed.frequency[k]);
        append_field(out, smoothed.amplitude[k]);
        out += '\n';
    }
    return out;
}

}  // namespace vannoque::spectra
