/*
 * Forms the bytes of each CSV and AT2 result file, and writes one such file. Every row builder
 * quotes names through append_name and writes numbers through append_number, so all the tables
 * share one field rule. read_measures_rows reverses measures_row's layout to recover each row's
 * name and its line as written. at2_bytes first checks its inputs, then writes four header lines
 * and the samples in g, five to a line. write_result_file rewords a WriteError through
 * write_failure and leaves the flush to the batch's later sync.
 */
#include "result_files.h"

#include <charconv>
#include <cmath>

#include "atomic_file.h"
#include "csv_number.h"
#include "deferred_sync.h"
#include "errors.h"
#include "text.h"

namespace vannoque::app {
namespace {

// The separating comma is always written, so a missing value leaves an empty field and the column
// count stays fixed: 2.5 gives ",2.500000e+00", no value gives ",".
void append_field(QByteArray& out, const std::optional<double>& value) {
    out += ',';
    if (value) append_number(out, *value);
}

// The name in its CSV form as a byte array of its own, formed once so that a table's rows can
// repeat it.
QByteArray quoted(std::string_view text) {
    QByteArray out;
    append_name(out, text);
    return out;
}

// "%15.7E" without the C library, whose output follows the locale once QApplication has set it.
void append_sample(QByteArray& out, double value) {
    // to_chars in scientific form with precision 7 writes seven digits after the point and an
    // exponent of at least two digits. For example, 0.0123456789 gives "1.2345679e-02", which is
    // 13 characters, and a minus sign adds one; 32 bytes hold any such text.
    char buffer[32];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 7).ptr;
    for (char* c = buffer; c != end; ++c)
        if (*c == 'e') *c = 'E';
    const auto length = static_cast<qsizetype>(end - buffer);
    // Right-aligns to a width of 15: the 13 characters above take two leading spaces, a negative
    // sample takes one, and a longer text is written whole.
    if (length < 15) out.append(15 - length, ' ');
    out.append(buffer, length);
}

}  // namespace

// The one entry point for numbers, so every table formats them alike.
void append_number(QByteArray& out, double value) {
    append_csv_number(out, value);
}

void append_name(QByteArray& out, std::string_view text) {
    // Only a comma, quote, CR or LF forces quotes; any other text is written as it stands.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text.data(), qsizetype(text.size()));
        return;
    }
    // Each quote inside is doubled, so a"b,c becomes "a""b,c".
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// With an empty who only the path and reason remain, as in "out/a.csv: disk full"; text_of turns
// the QString path into the message's text.
std::string write_failure(std::string_view who, const QString& path, std::string_view reason) {
    std::string message;
    if (!who.empty()) message.append(who).append(": ");
    return message.append(text_of(path)).append(": ").append(reason);
}

// Only a WriteError is reworded through write_failure; any other exception from the write passes
// through unchanged.
void write_result_file(std::string_view who, const QString& path, const QByteArray& bytes) {
    try {
        write_file_syncing_later(path, bytes);  // durable with the batch's one sync at its end
    } catch (const WriteError& e) {
        fail(write_failure(who, path, e.reason));
    }
}

// The text's bytes as they are, with no quoting; the header constants already end in LF.
QByteArray header(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The quoted name is formed once and repeated at the start of each row; the reservation guesses
// about 100 bytes of fields per row. Seven fields follow the name, in kCsvHeader's order.
QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows) {
    const QByteArray name = quoted(record);
    QByteArray out;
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

// Every row repeats the one damping, then gives the period, RotD00, RotD50, RotD100 and GM. The
// angle comes last, through QByteArray::number rather than append_number.
QByteArray rotd_rows(std::string_view pair, double damping, const std::vector<RotdRow>& rows) {
    const QByteArray name = quoted(pair);
    QByteArray out;
    out.reserve(qsizetype(rows.size() * (name.size() + 90)));
    for (const RotdRow& r : rows) {
        out += name;
        for (const double v : {damping, r.period, r.rotd00, r.rotd50, r.rotd100, r.gm})
            append_field(out, v);
        out += ',';
        out += QByteArray::number(r.rotd100_angle);
        out += '\n';
    }
    return out;
}

// Eleven fields follow the name, in kMeasuresHeader's order; read_measures_rows counts on exactly
// this number.
QByteArray measures_row(std::string_view record, const IntensityMeasures& m) {
    QByteArray out = quoted(record);
    for (const double v : {m.pga_g, m.pgv_mm_s, m.pgd_mm, m.arias_m_s, m.d5_75_s, m.d5_95_s,
                           m.cav_m_s, m.si_mm, m.asi_g_s, m.tp_s, m.tm_s})
        append_field(out, v);
    out += '\n';
    return out;
}

// Only the first "SI_mm", five characters long, is replaced, and only when si_damping differs from
// kMeasureDamping exactly.
QByteArray measures_header(double si_damping) {
    std::string head(kMeasuresHeader);
    if (si_damping != kMeasureDamping) head.replace(head.find("SI_mm"), 5, si_column(si_damping));
    return QByteArray::fromStdString(head);
}

// Walks the bytes after the header row by row: a name, quoted or not, then the rest of the line,
// which must hold exactly 11 commas. A row that breaks this, or a quoted name left open at the
// end, makes the whole result nothing. For example, "a,b",1,2,3,4,5,6,7,8,9,10,11 gives the name
// a,b and that line plus LF.
std::optional<std::vector<MeasuresRow>> read_measures_rows(const QByteArray& bytes,
                                                           double si_damping) {
    const QByteArray head = measures_header(si_damping);
    if (!bytes.startsWith(head)) return std::nullopt;
    std::vector<MeasuresRow> rows;
    qsizetype i = head.size();
    while (i < bytes.size()) {
        const qsizetype start = i;
        std::string name;
        if (bytes[i] == '"') {  // quoted as measures_row quotes: "" for a quote inside
            for (++i;; ++i) {
                if (i >= bytes.size()) return std::nullopt;
                if (bytes[i] == '"') {
                    // A doubled quote is one quote in the name; a single quote closes the name and
                    // reading resumes after it.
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
        qsizetype end = bytes.indexOf('\n', i);
        if (end < 0) end = bytes.size();
        // The kept line starts at the name, quotes included, and always ends in LF, even for a
        // last row written without one.
        QByteArray line = bytes.mid(start, end - start) + '\n';
        // Only the commas after the name are counted, so a comma inside a quoted name does not
        // disturb the count.
        if (bytes.mid(i, end - i).count(',') != 11) return std::nullopt;
        rows.push_back({std::move(name), std::move(line)});
        // Steps over the LF; stepping past the last byte ends the loop.
        i = end + 1;
    }
    return rows;
}

// The reservation guesses 36 bytes per row for both parts. Each row holds the series label, the
// frequency and the amplitude.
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

// A count mismatch between names and fits is refused before any row is formed; selected is written
// as 1 or 0.
QByteArray suite_csv(std::span<const std::string> records, double damping, const Suite& suite) {
    if (records.size() != suite.fits.size())
        fail("a suite of " + std::to_string(suite.fits.size()) + " records has " +
             std::to_string(records.size()) + " names");
    QByteArray out = header(kSuiteHeader);
    for (std::size_t i = 0; i < records.size(); ++i) {
        append_name(out, records[i]);
        out += ',';
        append_number(out, damping);
        out += ',';
        append_number(out, suite.fits[i].factor);
        out += ',';
        append_number(out, suite.fits[i].mse_ln);
        out += suite.selected[i] ? ",1\n" : ",0\n";
    }
    return out;
}

QByteArray suite_mean_csv(std::span<const double> periods, std::span<const double> target,
                          const Suite& suite) {
    // Refused unless the target and the mean each hold one value per period; rows then follow the
    // periods' order.
    if (target.size() != periods.size() || suite.mean.mean.size() != periods.size())
        fail("the suite's mean holds " + std::to_string(suite.mean.mean.size()) + " values for " +
             std::to_string(periods.size()) + " periods");
    QByteArray out = header(kSuiteMeanHeader);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        append_number(out, periods[i]);
        out += ',';
        append_number(out, target[i]);
        out += ',';
        append_number(out, suite.mean.mean[i]);
        out += ',';
        append_number(out, suite.mean.ratio[i]);
        out += '\n';
    }
    return out;
}

QByteArray target_csv(std::span<const double> periods, std::span<const double> target) {
    // Refused unless there is one target value per period.
    if (target.size() != periods.size())
        fail("the target holds " + std::to_string(target.size()) + " values for " +
             std::to_string(periods.size()) + " periods");
    QByteArray out = header(kTargetHeader);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        append_number(out, periods[i]);
        out += ',';
        append_number(out, target[i]);
        out += '\n';
    }
    return out;
}

QByteArray at2_bytes(std::span<const double> samples, double dt, std::string_view title,
                     double gravity) {
    // The inputs are refused before any bytes are formed; the test !(x > 0) also catches NaN,
    // which fails every comparison.
    if (samples.empty()) fail("an AT2 file needs at least one sample");
    if (!(dt > 0) || !std::isfinite(dt)) fail("an AT2 file needs a time step above 0");
    if (!(gravity > 0) || !std::isfinite(gravity)) fail("gravity must be above 0");
    QByteArray out = "PEER NGA STRONG MOTION DATABASE RECORD\n";
    std::string line(title);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    out.append(line.data(), qsizetype(line.size()));
    out += "\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS=";
    const std::string npts = std::to_string(samples.size());
    // NPTS is right-aligned in seven places: 7995 gets three spaces, and seven digits or more get
    // none.
    out.append(qsizetype(npts.size() < 7 ? 7 - npts.size() : 0), ' ');
    out.append(npts.data(), qsizetype(npts.size()));
    out += ", DT=";
    char buffer[32];
    // dt is written in to_chars's shortest round-trip text, which is free of the locale: 0.005
    // gives "0.005".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, dt).ptr;
    out += "   ";
    out.append(buffer, end - buffer);
    out += " SEC\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples in mm/s² are divided by gravity in mm/s² per g. A finite sample can still
        // overflow to infinity here, and the next check refuses it by its 1-based position.
        const double g = samples[i] / gravity;
        if (!std::isfinite(g))
            fail("sample " + std::to_string(i + 1) + " of the record is not a finite number");
        append_sample(out, g);
        // A line break follows every fifth sample and the last one: seven samples end lines after
        // the 5th and the 7th.
        out += (i % 5 == 4 || i + 1 == samples.size()) ? '\n' : ' ';
    }
    return out;
}

}  // namespace vannoque::app
