// The files without a header worth the name: one acceleration per line (Plain), and time and
// acceleration per line (Columns). Either is chosen by the first data line when no other format
// claims the content.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

// The time step the caller gives for a file that states none.
double given_dt(const QString& name, const RecordOptions& options) {
    const double dt = *options.dt;
    if (!(std::isfinite(dt) && dt > 0))
        fail_file(name, "the time step " + as_text(dt) + " s is not a finite positive number");
    return dt;
}

// mm/s² unless the caller gives the units.
double given_units(const RecordOptions& options, RecordInfo& info) {
    info.units_source = options.units ? UnitsSource::Given : UnitsSource::Assumed;
    const Units units = options.units.value_or(Units::MillimetresPerS2);
    info.units_found = units_name(units);
    return units_factor(units, options.gravity);
}

// The line feeds in text, counted piece by piece (a mapped file's pages given back behind).
std::size_t line_feeds(std::string_view text, const RecordBytes* file) {
    std::size_t n = 0;
    in_pieces(text, file, [&](std::string_view piece) {
        n += count_line_feeds(piece);
        return true;
    });
    return n;
}

Records one(GroundRecord record) {
    Records records;
    records.push_back(std::move(record));
    return records;
}

Records read_plain(const Source& source) {
    const std::string_view text = source.text;
    const QString& name = source.name;
    const RecordOptions& options = source.options;
    if (!options.dt) fail_file(name, "one value per line and no time step: give it with --dt");
    GroundRecord record = new_record(RecordFormat::Plain, given_dt(name, options));
    const double factor = given_units(options, record.info);
    Progress progress(source);
    // Blank lines at the end are an editor's habit; one inside would drop a sample: the first
    // blank line is refused once a value follows it.
    std::size_t first_blank = 0;
    // One value a line: room for them all at once, so that a long record is never copied to a
    // larger block while it is read.
    record.samples.reserve(line_feeds(text, source.file) + 1);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t line_number = 0;
    while (p != end) {
        ++line_number;
        // The common line the quick way, where it stands: blanks, a plain number, blanks, the
        // line break (CR LF, LF or CR, as LineReader ends lines).
        const char* q = p;
        while (q != end && is_blank(*q)) ++q;
        double sample = 0;
        const char* after = q != end && !is_break(*q) && first_blank == 0
                                ? fast_value(q, end, sample)
                                : nullptr;
        if (after) {
            while (after != end && is_blank(*after)) ++after;
            if (after != end && !is_break(*after)) after = nullptr;
        }
        if (after && std::isfinite(sample *= factor)) {
            record.samples.push_back(sample);
            p = after;
            if (p != end) p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
        } else {
            // Anything else line by line: a blank line, a value after one, or what number()
            // refuses or reads beyond from_chars.
            LineReader lines({p, static_cast<std::size_t>(end - p)});
            std::string_view line;
            lines.next(line);
            p = lines.rest().data();
            const std::string_view value = trim(line);
            if (value.empty()) {
                if (first_blank == 0) first_blank = line_number;
            } else {
                if (first_blank != 0) fail_at(name, first_blank, quoted("") + " is not a number");
                record.samples.push_back(number(value, factor, name, line_number));
            }
        }
        progress.at(line_number, p);
    }
    progress.finish();
    if (record.samples.empty()) fail_file(name, "no samples");
    return one(std::move(record));
}

// A line's fields: split at commas when it holds one (unless the comma is the decimal
// separator), else at runs of blanks and tabs. Calls f with each field until f returns false.
template <class F>
void for_each_field(std::string_view line, bool comma_splits, F f) {
    if (!comma_splits || line.find(',') == std::string_view::npos) {
        for (std::string_view field = next_blank_field(line); !field.empty();
             field = next_blank_field(line))
            if (!f(field)) return;
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (!f(trim(line.substr(start, comma - start)))) return;
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

// A line's fields: how many, whether every one is a number, and the first two parsed.
struct Fields {
    std::size_t count = 0;
    bool numeric = true;
    std::string_view text[2];
    Parsed parsed[2] = {Parsed::NotNumber, Parsed::NotNumber};
    double value[2] = {0, 0};
};

// A line of two plain numbers with the point, the quick way: blanks, a number, blanks or a comma
// between blanks, a number, blanks. The fields are those for_each_field would give, read as
// parse_number reads them; false for any other line, which for_each_field then splits.
bool quick_two(std::string_view line, Fields& fields) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int k = 0; k < 2; ++k) {
        const char* const before = p;
        while (p != end && is_blank(*p)) ++p;
        if (k == 1 && p != end && *p == ',') {
            ++p;
            while (p != end && is_blank(*p)) ++p;
        } else if (k == 1 && p == before) {
            return false;  // nothing between the numbers
        }
        const char* const digit = p + (p != end && (*p == '+' || *p == '-'));
        if (digit == end || !(is_digit(*digit) || *digit == '.')) return false;
        const auto [after, ec] = std::from_chars(p + (*p == '+'), end, fields.value[k]);
        if (ec != std::errc()) return false;
        fields.text[k] = std::string_view(p, static_cast<std::size_t>(after - p));
        fields.parsed[k] = Parsed::Number;
        p = after;
    }
    while (p != end && is_blank(*p)) ++p;
    if (p != end) return false;
    fields.count = 2;
    return true;
}

Fields fields_of(std::string_view line, std::string_view separator) {
    Fields fields;
    if (separator == kPoint) {
        if (quick_two(line, fields)) return fields;
        fields = Fields();
    }
    for_each_field(line, separator != ",", [&](std::string_view field) {
        double value = 0;
        const Parsed parsed = parse_number(field, separator, value);
        if (fields.count < 2) {
            fields.text[fields.count] = field;
            fields.parsed[fields.count] = parsed;
            fields.value[fields.count] = value;
        }
        ++fields.count;
        if (parsed == Parsed::NotNumber) fields.numeric = false;
        return true;
    });
    return fields;
}

// Field k of a data row times factor, refused as number() refuses it.
double field_value(const Fields& fields, int k, double factor, const QString& name,
                   std::size_t line, std::string_view separator) {
    const double value = fields.value[k] * factor;
    if (fields.parsed[k] == Parsed::Number && std::isfinite(value)) return value;
    return number(fields.text[k], factor, name, line, separator);
}

bool is_comment_or_blank(std::string_view line) {
    const std::string_view t = trim(line);
    return t.empty() || t.front() == '#';
}

Records read_columns(const Source& source) {
    const std::string_view text = source.text;
    const QString& name = source.name;
    const RecordOptions& options = source.options;
    GroundRecord record = new_record(RecordFormat::Columns, 0);
    const double factor = given_units(options, record.info);
    const std::string_view separator = options.decimal_separator;
    struct Row {
        double time;
        std::string_view time_text;
        std::size_t line;
    };
    // The time column is checked as it is read, keeping only the rows the checks and their
    // messages need: the first two, the one before, the last. A fault found there is kept, the
    // first of its kind, and said once every row is read, so that a row that is no number
    // further on still comes first, then a time that goes back, then an uneven step.
    std::optional<Row> first_row, second_row, last_row;
    std::size_t row_count = 0;
    std::optional<std::pair<Row, Row>> not_after, uneven;  // (row before, row)
    bool header_allowed = true;
    Progress progress(source);
    record.samples.reserve(line_feeds(text, source.file) + 1);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        progress.at(lines.count(), lines.rest().data());
        if (is_comment_or_blank(line)) continue;
        const Fields fields = fields_of(line, separator);
        if (header_allowed && !fields.numeric) {
            header_allowed = false;
            continue;
        }
        header_allowed = false;
        if (fields.count != 2)
            fail_at(name, lines.count(),
                    quoted(trim(line)) + " has " + std::to_string(fields.count) +
                        " columns, not time and acceleration");
        const Row row{field_value(fields, 0, 1.0, name, lines.count(), separator), fields.text[0],
                      lines.count()};
        record.samples.push_back(field_value(fields, 1, factor, name, lines.count(), separator));
        if (row_count == 0) first_row = row;
        if (row_count == 1) second_row = row;
        if (row_count >= 1) {
            if (!not_after && !(row.time > last_row->time)) not_after.emplace(*last_row, row);
            if (row_count >= 2 && !uneven) {
                const double first = second_row->time - first_row->time;
                const double step = row.time - last_row->time;
                if (std::fabs(step - first) > 1e-6 * first) uneven.emplace(*last_row, row);
            }
        }
        last_row = row;
        ++row_count;
    }
    progress.finish();
    if (row_count == 0) fail_file(name, "no samples");
    if (row_count == 1) fail_at(name, first_row->line, "a single row gives no time step");

    if (not_after) {
        const auto& [before, row] = *not_after;
        fail_at(name, row.line,
                "time " + quoted(row.time_text) + " does not come after " +
                    quoted(before.time_text));
    }
    // Every step must lie within 1e-6 of the first, relative, so the message points at the
    // first gap or jump; the time step is then the mean over the whole record.
    if (uneven) {
        const auto& [before, row] = *uneven;
        const double first = second_row->time - first_row->time;
        const double step = row.time - before.time;
        fail_at(name, row.line,
                "uneven time column: " + quoted(row.time_text) + " comes " + as_text(step) +
                    " s after " + quoted(before.time_text) + ", the first step is " +
                    as_text(first) + " s");
    }
    // Times near the ends of the double range give steps beyond it (±1.7e308 is a step of inf).
    const double dt = (last_row->time - first_row->time) / double(row_count - 1);
    if (!(std::isfinite(dt) && dt > 0))
        fail_file(name, "the time column from " + quoted(first_row->time_text) + " to " +
                            quoted(last_row->time_text) + " gives no finite time step");
    record.dt = dt;
    return one(std::move(record));
}

}  // namespace

extern const Format kPlainFormat{RecordFormat::Plain, "plain", "plain", false, nullptr, read_plain};
extern const Format kColumnsFormat{RecordFormat::Columns, "columns", "two-column", false, nullptr,
                                   read_columns};

// The first data line after blanks, '#' comments and at most one header line: two fields make
// Columns, any other count Plain; a first field that is no number there (a second line of
// words) makes no record. A header line alone (and an empty text) stays Plain, whose reader
// says what is wrong with it.
const Format* fallback_format(std::string_view text, std::string_view separator) {
    bool header_allowed = true;
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        if (is_comment_or_blank(line)) continue;
        const Fields fields = fields_of(line, separator);
        if (header_allowed && !fields.numeric) {
            header_allowed = false;
            continue;
        }
        if (fields.parsed[0] == Parsed::NotNumber) return nullptr;
        return fields.count == 2 ? &kColumnsFormat : &kPlainFormat;
    }
    return &kPlainFormat;
}

}  // namespace vannoque::formats
