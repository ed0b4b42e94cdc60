#include "record_readers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "errors.h"
#include "file_errors.h"
#include "numbers.h"
#include "record_file.h"

namespace vannoque {
namespace {

// Where a message points: "path:line" or, for the file as a whole, "path".
std::string where(const QString& name, qsizetype index) {
    return name.toStdString() + ":" + std::to_string(index + 1);
}

[[noreturn]] void fail_at(const QString& name, qsizetype index, const std::string& what) {
    fail(where(name, index) + ": " + what);
}

[[noreturn]] void fail_file(const QString& name, const std::string& what) {
    fail(name.toStdString() + ": " + what);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_blanks(std::string_view s) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        if (i > start) fields.push_back(s.substr(start, i - start));
    }
    return fields;
}

// [+-] (digits [. [digits]] | . digits) [(E|e) [+-] digits]: stricter than the window's fields,
// which read "." as 0 and "5e" as 5.
bool is_number(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// The token's value times factor; a token that is no number, or whose value leaves the double
// range, is refused at its line.
double number(std::string_view token, double factor, const QString& name, qsizetype index) {
    const std::string quoted = "'" + std::string(token) + "'";
    if (!is_number(token)) fail_at(name, index, quoted + " is not a number");
    double value = 0;
    try {
        value = str_to_float(token, kPoint) * factor;
    } catch (const AppError&) {  // beyond the double range
        fail_at(name, index, quoted + " is out of range");
    }
    if (!std::isfinite(value)) fail_at(name, index, quoted + " is out of range");
    return value;
}

// mm/s² per unit, g being the one the caller gives.
double factor_of(Units units, const RecordOptions& options) {
    return units == Units::G ? options.gravity : units_factor(units);
}

std::string as_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::vector<std::string> utf8_lines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    for (const QString& line : record_lines(bytes)) lines.push_back(line.toStdString());
    return lines;
}

GroundRecord read_plain(const std::vector<std::string>& lines, const QString& name,
                        const RecordOptions& options) {
    if (!options.dt) fail_file(name, "one value per line and no time step: give it with --dt");
    const double factor = factor_of(options.units.value_or(Units::MillimetresPerS2), options);
    // Blank lines at the end are an editor's habit; one inside would drop a sample.
    std::size_t end = lines.size();
    while (end > 0 && trim(lines[end - 1]).empty()) --end;
    GroundRecord record{{}, *options.dt, RecordFormat::Plain};
    record.samples.reserve(end);
    for (std::size_t i = 0; i < end; ++i)
        record.samples.push_back(number(trim(lines[i]), factor, name, qsizetype(i)));
    if (record.samples.empty()) fail_file(name, "no samples");
    return record;
}

std::optional<Units> at2_units(std::string_view text) {
    struct Name {
        const char* text;
        Units units;
    };
    static const Name names[] = {
        {"G", Units::G},
        {"CM/S/S", Units::CentimetresPerS2},
        {"CM/S2", Units::CentimetresPerS2},
        {"CM/S^2", Units::CentimetresPerS2},
        {"CM/SEC/SEC", Units::CentimetresPerS2},
        {"CM/SEC2", Units::CentimetresPerS2},
        {"CM/SEC^2", Units::CentimetresPerS2},
        {"GAL", Units::CentimetresPerS2},
        {"M/S/S", Units::MetresPerS2},
        {"M/S2", Units::MetresPerS2},
        {"M/S^2", Units::MetresPerS2},
        {"M/SEC/SEC", Units::MetresPerS2},
        {"M/SEC2", Units::MetresPerS2},
        {"MM/S/S", Units::MillimetresPerS2},
        {"MM/S2", Units::MillimetresPerS2},
        {"MM/S^2", Units::MillimetresPerS2},
        {"MM/SEC/SEC", Units::MillimetresPerS2},
    };
    for (const Name& n : names)
        if (text == n.text) return n.units;
    return std::nullopt;
}

GroundRecord read_at2(const std::vector<std::string>& lines, const QString& name,
                      const RecordOptions& options) {
    constexpr qsizetype kUnitsLine = 2, kCountLine = 3;
    if (lines.size() < 4)
        fail_file(name, "an AT2 file has four header lines, this one has " +
                            std::to_string(lines.size()) + " lines");

    // The units line: "ACCELERATION TIME SERIES IN UNITS OF G".
    const QString units_line = QString::fromStdString(lines[kUnitsLine]).toUpper();
    const std::string quoted_units = "'" + std::string(trim(lines[kUnitsLine])) + "'";
    if (units_line.contains(u"VELOCITY"))
        fail_at(name, kUnitsLine, "a velocity record, not an acceleration: " + quoted_units);
    if (units_line.contains(u"DISPLACEMENT"))
        fail_at(name, kUnitsLine, "a displacement record, not an acceleration: " + quoted_units);
    Units units = options.units.value_or(Units::G);
    static const QRegularExpression units_of(QStringLiteral(R"(UNITS\s+OF\s+([^\s,]+))"));
    if (const auto match = units_of.match(units_line); match.hasMatch()) {
        const std::string stated = match.captured(1).toStdString();
        const auto known = at2_units(stated);
        if (!known) fail_at(name, kUnitsLine, "unknown units '" + stated + "'");
        units = *known;
    }

    // "NPTS=   7995, DT=   .0050 SEC," or the older "  2688   0.0200   NPTS, DT".
    const QString count_line = QString::fromStdString(lines[kCountLine]);
    static const QRegularExpression npts_is(QStringLiteral(R"(NPTS\s*=\s*([^\s,]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dt_is(QStringLiteral(R"(\bDT\s*=\s*([^\s,]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression older(QStringLiteral(R"(^\s*(\S+)\s+(\S+)\s+NPTS\s*,\s*DT\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::string npts_text, dt_text;
    const auto npts_match = npts_is.match(count_line), dt_match = dt_is.match(count_line);
    const auto older_match = older.match(count_line);
    if (npts_match.hasMatch() && dt_match.hasMatch()) {
        npts_text = npts_match.captured(1).toStdString();
        dt_text = dt_match.captured(1).toStdString();
    } else if (older_match.hasMatch()) {
        npts_text = older_match.captured(1).toStdString();
        dt_text = older_match.captured(2).toStdString();
    } else {
        fail_at(name, kCountLine,
                "'" + std::string(trim(lines[kCountLine])) + "' is no line of NPTS and DT");
    }
    const bool whole = !npts_text.empty() && npts_text.size() <= 9 &&
                       std::all_of(npts_text.begin(), npts_text.end(),
                                   [](char c) { return c >= '0' && c <= '9'; });
    if (!whole) fail_at(name, kCountLine, "NPTS '" + npts_text + "' is not a whole number");
    const auto npts = static_cast<std::size_t>(std::stol(npts_text));
    const double dt = number(dt_text, 1.0, name, kCountLine);
    if (!(dt > 0)) fail_at(name, kCountLine, "DT '" + dt_text + "' is not a positive time step");

    const double factor = factor_of(units, options);
    GroundRecord record{{}, dt, RecordFormat::At2};
    record.samples.reserve(npts);
    for (std::size_t i = kCountLine + 1; i < lines.size(); ++i)
        for (std::string_view token : split_blanks(lines[i]))
            record.samples.push_back(number(token, factor, name, qsizetype(i)));
    if (record.samples.size() != npts)
        fail_at(name, kCountLine,
                "NPTS is " + std::to_string(npts) + " but " +
                    std::to_string(record.samples.size()) + " values follow");
    if (record.samples.empty()) fail_file(name, "no samples");
    return record;
}

// A line's fields: split at commas when it holds one, else at runs of blanks and tabs.
std::vector<std::string_view> column_fields(std::string_view line) {
    if (line.find(',') == std::string_view::npos) return split_blanks(line);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(trim(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

bool is_comment_or_blank(std::string_view line) {
    const std::string_view t = trim(line);
    return t.empty() || t.front() == '#';
}

GroundRecord read_columns(const std::vector<std::string>& lines, const QString& name,
                          const RecordOptions& options) {
    const double factor = factor_of(options.units.value_or(Units::MillimetresPerS2), options);
    struct Row {
        double time;
        std::string_view time_text;
        qsizetype line;
    };
    std::vector<Row> rows;
    GroundRecord record{{}, 0, RecordFormat::Columns};
    bool header_allowed = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (is_comment_or_blank(line)) continue;
        const auto fields = column_fields(line);
        const bool numeric = std::all_of(fields.begin(), fields.end(), is_number);
        if (header_allowed && !numeric) {
            header_allowed = false;
            continue;
        }
        header_allowed = false;
        if (fields.size() != 2)
            fail_at(name, qsizetype(i),
                    "'" + std::string(trim(line)) + "' has " + std::to_string(fields.size()) +
                        " columns, not time and acceleration");
        rows.push_back({number(fields[0], 1.0, name, qsizetype(i)), fields[0], qsizetype(i)});
        record.samples.push_back(number(fields[1], factor, name, qsizetype(i)));
    }
    if (rows.empty()) fail_file(name, "no samples");
    if (rows.size() == 1) fail_at(name, rows[0].line, "a single row gives no time step");

    for (std::size_t k = 1; k < rows.size(); ++k)
        if (!(rows[k].time > rows[k - 1].time))
            fail_at(name, rows[k].line,
                    "time '" + std::string(rows[k].time_text) + "' does not come after '" +
                        std::string(rows[k - 1].time_text) + "'");
    // Every step must lie within 1e-6 of the first, relative, so the message points at the
    // first gap or jump; the time step is then the mean over the whole record.
    const double first = rows[1].time - rows[0].time;
    for (std::size_t k = 2; k < rows.size(); ++k) {
        const double step = rows[k].time - rows[k - 1].time;
        if (std::fabs(step - first) > 1e-6 * first)
            fail_at(name, rows[k].line,
                    "uneven time column: '" + std::string(rows[k].time_text) + "' comes " +
                        as_text(step) + " s after '" + std::string(rows[k - 1].time_text) +
                        "', the first step is " + as_text(first) + " s");
    }
    const double dt = (rows.back().time - rows.front().time) / double(rows.size() - 1);
    record.dt = dt;
    return record;
}

RecordFormat detect_in(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < std::min<std::size_t>(4, lines.size()); ++i)
        if (QString::fromStdString(lines[i]).contains(u"NPTS", Qt::CaseInsensitive))
            return RecordFormat::At2;
    bool header_allowed = true;
    for (const std::string& line : lines) {
        if (is_comment_or_blank(line)) continue;
        const auto fields = column_fields(line);
        if (header_allowed && !std::all_of(fields.begin(), fields.end(), is_number)) {
            header_allowed = false;
            continue;
        }
        return fields.size() == 2 ? RecordFormat::Columns : RecordFormat::Plain;
    }
    return RecordFormat::Plain;
}

}  // namespace

RecordFormat detect_format(const QByteArray& bytes) {
    return detect_in(utf8_lines(bytes));
}

GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options) {
    const std::vector<std::string> lines = utf8_lines(bytes);
    RecordFormat format = options.format;
    if (format == RecordFormat::Auto) format = detect_in(lines);
    switch (format) {
        case RecordFormat::At2:
            return read_at2(lines, name, options);
        case RecordFormat::Columns:
            return read_columns(lines, name, options);
        default:
            return read_plain(lines, name, options);
    }
}

GroundRecord read_ground_record(const QString& path, const RecordOptions& options) {
    if (QFileInfo(path).isDir()) fail_file(path, "is a folder, not a record file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail_file(path, "cannot open: " + file_reason(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail_file(path, "cannot read: " + file_reason(file.errorString()));
    return parse_ground_record(bytes, path, options);
}

std::optional<double> file_number(std::string_view text) {
    if (!is_number(text)) return std::nullopt;
    try {
        return str_to_float(text, kPoint);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

double units_factor(Units units) {
    switch (units) {
        case Units::G:
            return 9800;
        case Units::MetresPerS2:
            return 1000;
        case Units::CentimetresPerS2:
            return 10;
        case Units::MillimetresPerS2:
            break;
    }
    return 1;
}

namespace {
struct UnitsName {
    Units units;
    const char* name;
};
constexpr UnitsName kUnitsNames[] = {{Units::G, "g"},
                                     {Units::MetresPerS2, "m/s2"},
                                     {Units::CentimetresPerS2, "cm/s2"},
                                     {Units::MillimetresPerS2, "mm/s2"}};
struct FormatName {
    RecordFormat format;
    const char* name;
};
constexpr FormatName kFormatNames[] = {{RecordFormat::Auto, "auto"},
                                       {RecordFormat::Plain, "plain"},
                                       {RecordFormat::At2, "at2"},
                                       {RecordFormat::Columns, "columns"}};
}  // namespace

std::optional<Units> units_from_name(std::string_view name) {
    for (const auto& u : kUnitsNames)
        if (name == u.name) return u.units;
    return std::nullopt;
}

const char* units_name(Units units) {
    for (const auto& u : kUnitsNames)
        if (u.units == units) return u.name;
    return "";
}

std::optional<RecordFormat> format_from_name(std::string_view name) {
    for (const auto& f : kFormatNames)
        if (name == f.name) return f.format;
    return std::nullopt;
}

const char* format_name(RecordFormat format) {
    for (const auto& f : kFormatNames)
        if (f.format == format) return f.name;
    return "";
}

}  // namespace vannoque
