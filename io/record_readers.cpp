#include "record_readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "errors.h"
#include "record_file.h"

namespace vannoque {
namespace {

// Where a message points: "path:line" (line counted from 1) or, for the file as a whole, "path".
[[noreturn]] void fail_at(const QString& name, std::size_t line, const std::string& what) {
    fail(name.toStdString() + ":" + std::to_string(line) + ": " + what);
}

[[noreturn]] void fail_file(const QString& name, const std::string& what) {
    fail(name.toStdString() + ": " + what);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_break(char c) {
    return c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The next field of s split at runs of blanks, or an empty view at the end.
std::string_view next_blank_field(std::string_view& s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    std::size_t end = i;
    while (end < s.size() && !is_blank(s[end])) ++end;
    const std::string_view field = s.substr(i, end - i);
    s.remove_prefix(end);
    return field;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The number that starts at first, when it is one of read_number's (numbers.h) within
// from_chars' range, and ends at a blank, a line break or last: the end of its text. Nothing for
// anything else, which read_number then decides alone. After an optional sign the text must
// start with a digit or the point: from_chars would also take "inf" and "nan".
const char* fast_value(const char* first, const char* last, double& value) {
    const char* start = first + (*first == '+');
    const char* digit = first + (*first == '+' || *first == '-');
    if (digit == last || !(is_digit(*digit) || *digit == '.')) return nullptr;
    const auto [end, ec] = std::from_chars(start, last, value);
    if (ec != std::errc() || (end != last && !is_blank(*end) && !is_break(*end))) return nullptr;
    return end;
}

// The token's value times factor; a token that is no number, or whose value leaves the double
// range, is refused at its line.
double number(std::string_view token, double factor, const QString& name, std::size_t line,
              std::string_view separator = kPoint) {
    double value = 0;
    const NumberRead read = read_number(token, value, separator);
    if (read != NumberRead::Number) fail_at(name, line, quoted(token) + " " + number_refusal(read));
    value *= factor;
    if (!std::isfinite(value)) fail_at(name, line, quoted(token) + " is out of range");
    return value;
}

std::string as_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// Counts lines into a run control, and stops when asked, every few thousand lines.
class Progress {
  public:
    Progress(RunControl* control, std::string_view text) : control_(control) {
        if (control_) control_->total = static_cast<std::int64_t>(count_lines(text));
    }
    void at(std::size_t lines) {
        if (!control_ || lines % 4096 != 0) return;
        control_->done = static_cast<std::int64_t>(lines);
        check_cancel(control_);
    }
    void finish() {
        if (control_) control_->done = control_->total.load();
    }

  private:
    RunControl* control_;
};

// The time step the caller gives for a file that states none.
double given_dt(const QString& name, const RecordOptions& options) {
    const double dt = *options.dt;
    if (!(std::isfinite(dt) && dt > 0))
        fail_file(name, "the time step " + as_text(dt) + " s is not a finite positive number");
    return dt;
}

GroundRecord read_plain(std::string_view text, const QString& name, const RecordOptions& options,
                        RunControl* control) {
    if (!options.dt) fail_file(name, "one value per line and no time step: give it with --dt");
    GroundRecord record{{}, given_dt(name, options), RecordFormat::Plain};
    const double factor =
        units_factor(options.units.value_or(Units::MillimetresPerS2), options.gravity);
    Progress progress(control, text);
    LineReader lines(text);
    std::string_view line;
    // Blank lines at the end are an editor's habit; one inside would drop a sample: the first
    // blank line is refused once a value follows it.
    std::size_t first_blank = 0;
    while (lines.next(line)) {
        progress.at(lines.count());
        const std::string_view value = trim(line);
        if (value.empty()) {
            if (first_blank == 0) first_blank = lines.count();
            continue;
        }
        if (first_blank != 0) fail_at(name, first_blank, quoted("") + " is not a number");
        record.samples.push_back(number(value, factor, name, lines.count()));
    }
    progress.finish();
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

// The header lines are matched by hand, case-insensitively where they are written either way;
// "white" is the blank of a header line, the tab and the space and their rarer kin.
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_word(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Whether s holds word (in capitals) at i, whatever the case of its letters.
bool word_at(std::string_view s, std::size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(s[i + k]) != word[k]) return false;
    return true;
}

std::size_t skip_white(std::string_view s, std::size_t i) {
    while (i < s.size() && is_white(s[i])) ++i;
    return i;
}

// The run of characters from i that are neither white nor a comma.
std::string_view value_at(std::string_view s, std::size_t i) {
    std::size_t end = i;
    while (end < s.size() && !is_white(s[end]) && s[end] != ',') ++end;
    return s.substr(i, end - i);
}

// "KEY = value" anywhere in the line, the first KEY followed by '=': the value runs to the next
// blank or comma and may be empty. A key that must start a word has no letter, digit or '_'
// before it.
std::optional<std::string_view> keyed_value(std::string_view s, std::string_view key,
                                            bool word_start) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!word_at(s, i, key)) continue;
        if (word_start && i > 0 && is_word(s[i - 1])) continue;
        const std::size_t eq = skip_white(s, i + key.size());
        if (eq < s.size() && s[eq] == '=') return value_at(s, skip_white(s, eq + 1));
    }
    return std::nullopt;
}

// The older count line: two fields, then "NPTS" starting the third, a comma and "DT" ending a
// word: "  2688   0.0200   NPTS, DT".
std::optional<std::pair<std::string_view, std::string_view>> older_count_line(std::string_view s) {
    std::string_view rest = s;
    const std::string_view npts = next_blank_field(rest);
    const std::string_view dt = next_blank_field(rest);
    // Fields here end at any white character, not only blanks.
    if (npts.empty() || dt.empty()) return std::nullopt;
    for (std::string_view f : {npts, dt})
        if (std::any_of(f.begin(), f.end(), is_white)) return std::nullopt;
    std::size_t i = static_cast<std::size_t>(rest.data() - s.data());
    const std::size_t start = skip_white(s, i);
    if (start == i || !word_at(s, start, "NPTS")) return std::nullopt;
    i = skip_white(s, start + 4);
    if (i >= s.size() || s[i] != ',') return std::nullopt;
    i = skip_white(s, i + 1);
    if (!word_at(s, i, "DT")) return std::nullopt;
    if (i + 2 < s.size() && is_word(s[i + 2])) return std::nullopt;
    return std::pair{npts, dt};
}

// The units line: "ACCELERATION TIME SERIES IN UNITS OF G". Returns the units it states, if any.
std::optional<Units> at2_units_line(std::string_view line, const QString& name) {
    constexpr std::size_t kUnitsLine = 3;
    const auto contains = [&](std::string_view word) {
        for (std::size_t i = 0; i + word.size() <= line.size(); ++i)
            if (word_at(line, i, word)) return true;
        return false;
    };
    if (contains("VELOCITY"))
        fail_at(name, kUnitsLine,
                "a velocity record, not an acceleration: " + quoted(trim(line)));
    if (contains("DISPLACEMENT"))
        fail_at(name, kUnitsLine,
                "a displacement record, not an acceleration: " + quoted(trim(line)));
    // "UNITS", white, "OF", white, then the units up to a blank or comma.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!word_at(line, i, "UNITS")) continue;
        std::size_t k = skip_white(line, i + 5);
        if (k == i + 5 || !word_at(line, k, "OF")) continue;
        const std::size_t at = skip_white(line, k + 2);
        if (at == k + 2) continue;
        const std::string_view stated = value_at(line, at);
        if (stated.empty()) continue;
        std::string upper_stated(stated);
        std::transform(upper_stated.begin(), upper_stated.end(), upper_stated.begin(), upper);
        const auto known = at2_units(upper_stated);
        if (!known) fail_at(name, kUnitsLine, "unknown units " + quoted(upper_stated));
        return known;
    }
    return std::nullopt;
}

GroundRecord read_at2(std::string_view text, const QString& name, const RecordOptions& options,
                      RunControl* control) {
    constexpr std::size_t kCountLine = 4;
    Progress progress(control, text);
    LineReader lines(text);
    std::string_view header[4];
    for (std::string_view& h : header)
        if (!lines.next(h))
            fail_file(name, "an AT2 file has four header lines, this one has " +
                                std::to_string(lines.count()) + " lines");

    const Units units = at2_units_line(header[2], name).value_or(options.units.value_or(Units::G));

    // "NPTS=   7995, DT=   .0050 SEC," or the older "  2688   0.0200   NPTS, DT".
    const std::string_view count_line = header[3];
    std::string_view npts_text, dt_text;
    const auto npts_is = keyed_value(count_line, "NPTS", false);
    const auto dt_is = keyed_value(count_line, "DT", true);
    if (npts_is && dt_is) {
        npts_text = *npts_is;
        dt_text = *dt_is;
    } else if (const auto older = older_count_line(count_line)) {
        npts_text = older->first;
        dt_text = older->second;
    } else {
        fail_at(name, kCountLine, quoted(trim(count_line)) + " is no line of NPTS and DT");
    }
    const bool whole = !npts_text.empty() && npts_text.size() <= 9 &&
                       std::all_of(npts_text.begin(), npts_text.end(), is_digit);
    if (!whole) fail_at(name, kCountLine, "NPTS " + quoted(npts_text) + " is not a whole number");
    std::size_t npts = 0;
    std::from_chars(npts_text.data(), npts_text.data() + npts_text.size(), npts);
    const double dt = number(dt_text, 1.0, name, kCountLine);
    if (!(dt > 0))
        fail_at(name, kCountLine, "DT " + quoted(dt_text) + " is not a positive time step");

    const double factor = units_factor(units, options.gravity);
    GroundRecord record{{}, dt, RecordFormat::At2};
    // NPTS is only a claim: reserve no more than the rest of the file can hold, a value and a
    // separator at least each, and let the vector grow if the claim was low.
    const std::size_t rest =
        text.size() - static_cast<std::size_t>(count_line.data() + count_line.size() - text.data());
    record.samples.reserve(std::min(npts, rest / 2 + 1));
    // The values are read where they stand, in one pass over the rest of the text: blanks and
    // line breaks between them are skipped by the loop that counts the lines, and from_chars
    // finds each number's end itself.
    const std::string_view values = lines.rest();
    const char* p = values.data();
    const char* const end = p + values.size();
    std::size_t line = kCountLine + 1;  // the line p is on
    while (true) {
        while (p != end) {
            if (is_blank(*p)) {
                ++p;
            } else if (is_break(*p)) {
                p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
                progress.at(line++);
            } else {
                break;
            }
        }
        if (p == end) break;
        double value = 0;
        const char* const after = fast_value(p, end, value);
        value *= factor;
        if (after && std::isfinite(value)) {
            record.samples.push_back(value);
            p = after;
            continue;
        }
        // Refused, or beyond from_chars (a value below the smallest subnormal): the token alone.
        const char* token_end = p;
        while (token_end != end && !is_blank(*token_end) && !is_break(*token_end)) ++token_end;
        record.samples.push_back(
            number({p, static_cast<std::size_t>(token_end - p)}, factor, name, line));
        p = token_end;
    }
    progress.finish();
    if (record.samples.size() != npts)
        fail_at(name, kCountLine,
                "NPTS is " + std::to_string(npts) + " but " +
                    std::to_string(record.samples.size()) + " values follow");
    if (record.samples.empty()) fail_file(name, "no samples");
    return record;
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
    NumberRead parsed[2] = {NumberRead::NotNumber, NumberRead::NotNumber};
    double value[2] = {0, 0};
};

Fields fields_of(std::string_view line, std::string_view separator) {
    Fields fields;
    for_each_field(line, separator != ",", [&](std::string_view field) {
        double value = 0;
        const NumberRead parsed = read_number(field, value, separator);
        if (fields.count < 2) {
            fields.text[fields.count] = field;
            fields.parsed[fields.count] = parsed;
            fields.value[fields.count] = value;
        }
        ++fields.count;
        if (parsed == NumberRead::NotNumber) fields.numeric = false;
        return true;
    });
    return fields;
}

// Field k of a data row times factor, refused as number() refuses it.
double field_value(const Fields& fields, int k, double factor, const QString& name,
                   std::size_t line, std::string_view separator) {
    const double value = fields.value[k] * factor;
    if (fields.parsed[k] == NumberRead::Number && std::isfinite(value)) return value;
    return number(fields.text[k], factor, name, line, separator);
}

bool is_comment_or_blank(std::string_view line) {
    const std::string_view t = trim(line);
    return t.empty() || t.front() == '#';
}

GroundRecord read_columns(std::string_view text, const QString& name,
                          const RecordOptions& options, RunControl* control) {
    const double factor =
        units_factor(options.units.value_or(Units::MillimetresPerS2), options.gravity);
    const std::string_view separator = options.decimal_separator;
    struct Row {
        double time;
        std::string_view time_text;
        std::size_t line;
    };
    std::vector<Row> rows;
    GroundRecord record{{}, 0, RecordFormat::Columns};
    bool header_allowed = true;
    Progress progress(control, text);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        progress.at(lines.count());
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
        rows.push_back({field_value(fields, 0, 1.0, name, lines.count(), separator),
                        fields.text[0], lines.count()});
        record.samples.push_back(field_value(fields, 1, factor, name, lines.count(), separator));
    }
    progress.finish();
    if (rows.empty()) fail_file(name, "no samples");
    if (rows.size() == 1) fail_at(name, rows[0].line, "a single row gives no time step");

    for (std::size_t k = 1; k < rows.size(); ++k)
        if (!(rows[k].time > rows[k - 1].time))
            fail_at(name, rows[k].line,
                    "time " + quoted(rows[k].time_text) + " does not come after " +
                        quoted(rows[k - 1].time_text));
    // Every step must lie within 1e-6 of the first, relative, so the message points at the
    // first gap or jump; the time step is then the mean over the whole record.
    const double first = rows[1].time - rows[0].time;
    for (std::size_t k = 2; k < rows.size(); ++k) {
        const double step = rows[k].time - rows[k - 1].time;
        if (std::fabs(step - first) > 1e-6 * first)
            fail_at(name, rows[k].line,
                    "uneven time column: " + quoted(rows[k].time_text) + " comes " +
                        as_text(step) + " s after " + quoted(rows[k - 1].time_text) +
                        ", the first step is " + as_text(first) + " s");
    }
    // Times near the ends of the double range give steps beyond it (±1.7e308 is a step of inf).
    const double dt = (rows.back().time - rows.front().time) / double(rows.size() - 1);
    if (!(std::isfinite(dt) && dt > 0))
        fail_file(name, "the time column from " + quoted(rows.front().time_text) + " to " +
                            quoted(rows.back().time_text) + " gives no finite time step");
    record.dt = dt;
    return record;
}

RecordFormat detect_in(std::string_view text, std::string_view separator) {
    LineReader lines(text);
    std::string_view line;
    while (lines.count() < 4 && lines.next(line))
        for (std::size_t i = 0; i + 4 <= line.size(); ++i)
            if (word_at(line, i, "NPTS")) return RecordFormat::At2;
    bool header_allowed = true;
    LineReader again(text);
    while (again.next(line)) {
        if (is_comment_or_blank(line)) continue;
        const Fields fields = fields_of(line, separator);
        if (header_allowed && !fields.numeric) {
            header_allowed = false;
            continue;
        }
        return fields.count == 2 ? RecordFormat::Columns : RecordFormat::Plain;
    }
    return RecordFormat::Plain;
}

}  // namespace

RecordFormat detect_format(const RecordText& text, std::string_view separator) {
    return detect_in(text.text(), separator);
}

RecordFormat detect_format(const QByteArray& bytes, std::string_view separator) {
    return detect_format(RecordText(bytes), separator);
}

GroundRecord parse_ground_record(const RecordText& text, const QString& name,
                                 const RecordOptions& options, RunControl* control) {
    refuse_binary(text, name);
    check_cancel(control);
    RecordFormat format = options.format;
    if (format == RecordFormat::Auto) format = detect_in(text.text(), options.decimal_separator);
    switch (format) {
        case RecordFormat::At2:
            return read_at2(text.text(), name, options, control);
        case RecordFormat::Columns:
            return read_columns(text.text(), name, options, control);
        default:
            return read_plain(text.text(), name, options, control);
    }
}

GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options, RunControl* control) {
    return parse_ground_record(RecordText(bytes), name, options, control);
}

GroundRecord read_ground_record(const QString& path, const RecordOptions& options,
                                RunControl* control) {
    return parse_ground_record(read_record_bytes(path), path, options, control);
}

std::optional<double> file_number(std::string_view text) {
    double value = 0;
    if (read_number(text, value) != NumberRead::Number) return std::nullopt;
    return value;
}

double units_factor(Units units, double gravity) {
    switch (units) {
        case Units::G:
            return gravity;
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
