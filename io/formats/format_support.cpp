#include "format_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "errors.h"
#include "record_file.h"

namespace vannoque::formats {

void fail_at(const QString& name, std::size_t line, const std::string& what) {
    fail(name.toStdString() + ":" + std::to_string(line) + ": " + what);
}

void fail_file(const QString& name, const std::string& what) {
    fail(name.toStdString() + ": " + what);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim_white(std::string_view s) {
    while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_white(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view next_blank_field(std::string_view& s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    std::size_t end = i;
    while (end < s.size() && !is_blank(s[end])) ++end;
    const std::string_view field = s.substr(i, end - i);
    s.remove_prefix(end);
    return field;
}

bool word_at(std::string_view s, std::size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(s[i + k]) != word[k]) return false;
    return true;
}

std::size_t find_word(std::string_view s, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= s.size(); ++i)
        if (word_at(s, i, word)) return i;
    return std::string_view::npos;
}

bool starts_with_word(std::string_view s, std::string_view word) {
    return word_at(s, 0, word);
}

std::size_t skip_white(std::string_view s, std::size_t i) {
    while (i < s.size() && is_white(s[i])) ++i;
    return i;
}

Parsed parse_point(std::string_view s, double& value) {
    return read_number(s, value);
}

// After an optional sign the text must start with a digit or the point: from_chars would also
// take "inf" and "nan".
const char* fast_value(const char* first, const char* last, double& value) {
    const char* start = first + (*first == '+');
    const char* digit = first + (*first == '+' || *first == '-');
    if (digit == last || !(is_digit(*digit) || *digit == '.')) return nullptr;
    const auto [end, ec] = std::from_chars(start, last, value);
    if (ec != std::errc() || (end != last && !is_blank(*end) && !is_break(*end))) return nullptr;
    return end;
}

Parsed parse_number(std::string_view s, std::string_view separator, double& value) {
    return read_number(s, value, separator);
}

double number(std::string_view token, double factor, const QString& name, std::size_t line,
              std::string_view separator) {
    double value = 0;
    const NumberRead read = read_number(token, value, separator);
    if (read != NumberRead::Number) fail_at(name, line, quoted(token) + " " + number_refusal(read));
    value *= factor;
    if (!std::isfinite(value)) fail_at(name, line, quoted(token) + " is out of range");
    return value;
}

std::optional<long> whole_number(std::string_view token) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::string_view digits = token.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), is_digit))
        return std::nullopt;
    long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

std::string as_text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

Progress::Progress(const Source& source) : control_(source.control), file_(source.file) {
    if (control_) control_->total = static_cast<std::int64_t>(count_lines(source.text, file_));
}

void Progress::report(std::size_t lines, const char* where) {
    passed(where);
    if (!control_) return;
    control_->done = static_cast<std::int64_t>(lines);
    check_cancel(control_);
}

void Progress::finish() {
    if (control_) control_->done = control_->total.load();
}

Lines::Lines(const Source& source)
    : name_(source.name), reader_(source.text), progress_(source) {}

bool Lines::next(std::string_view& line) {
    if (!reader_.next(line)) return false;
    progress_.at(++count_, reader_.rest().data());
    return true;
}

std::string_view Lines::expect(const std::string& what) {
    std::string_view line;
    if (!next(line)) fail_at(name_, count_ + 1, "the file ends where " + what + " was expected");
    return line;
}

void Lines::resume(const char* p, std::size_t line) {
    reader_ = LineReader(rest().substr(static_cast<std::size_t>(p - rest().data())));
    count_ = line;
}

std::size_t read_free_values(std::string_view values, std::size_t first_line, double factor,
                             Progress& progress, const QString& name, std::vector<double>& out) {
    // The values are read where they stand, in one pass: blanks and line breaks between them are
    // skipped by the loop that counts the lines, and from_chars finds each number's end itself.
    const char* p = values.data();
    const char* const end = p + values.size();
    std::size_t line = first_line;  // the line p is on
    while (true) {
        while (p != end) {
            if (is_blank(*p)) {
                ++p;
            } else if (is_break(*p)) {
                p += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
                progress.at(line++, p);
            } else {
                break;
            }
        }
        if (p == end) break;
        double value = 0;
        const char* const after = fast_value(p, end, value);
        value *= factor;
        if (after && std::isfinite(value)) {
            out.push_back(value);
            p = after;
            if (out.size() % 4096 == 0) progress.passed(p);
            continue;
        }
        // Refused, or beyond from_chars (a value below the smallest subnormal): the token alone.
        const char* token_end = p;
        while (token_end != end && !is_blank(*token_end) && !is_break(*token_end)) ++token_end;
        out.push_back(number({p, static_cast<std::size_t>(token_end - p)}, factor, name, line));
        p = token_end;
    }
    return line;
}

std::optional<FortranFormat> fortran_format(std::string_view text) {
    // The last run of digits, a letter I F E G or D, digits, an optional point and digits.
    for (std::size_t i = text.size(); i-- > 0;) {
        const char letter = upper(text[i]);
        if (letter != 'I' && letter != 'F' && letter != 'E' && letter != 'G' && letter != 'D')
            continue;
        std::size_t begin = i;
        while (begin > 0 && is_digit(text[begin - 1])) --begin;
        std::size_t end = i + 1;
        while (end < text.size() && is_digit(text[end])) ++end;
        if (begin == i || end == i + 1) continue;
        if (begin > 0 && is_word(text[begin - 1])) continue;
        if (end < text.size() && text[end] == '.') {
            ++end;
            while (end < text.size() && is_digit(text[end])) ++end;
        }
        if (end < text.size() && is_word(text[end])) continue;
        int per_line = 0, width = 0;
        std::from_chars(text.data() + begin, text.data() + i, per_line);
        std::from_chars(text.data() + i + 1, text.data() + text.size(), width);
        if (per_line < 1 || per_line > 1000 || width < 1 || width > 100) return std::nullopt;
        return FortranFormat{per_line, width};
    }
    return std::nullopt;
}

namespace {

// One fixed-width field as Fortran reads it: blanks around, the exponent letter E or D. An
// empty field is no number here (Fortran would read a zero into it).
Parsed fixed_field(std::string_view field, double& value) {
    field = trim_white(field);
    if (field.empty()) return Parsed::NotNumber;
    const std::size_t d = field.find_first_of("dD");
    if (d == std::string_view::npos) return parse_point(field, value);
    if (field.size() > 64) return Parsed::NotNumber;
    char buffer[64];
    std::copy(field.begin(), field.end(), buffer);
    buffer[d] = 'E';
    return parse_point({buffer, field.size()}, value);
}

// Fields k from first on, count of them; refuses the line when one is missing or no number.
template <class Store>
void fixed_fields(std::string_view line, std::size_t line_number, FortranFormat format,
                  std::size_t count, const QString& name, const std::string& what, Store store) {
    const std::size_t width = static_cast<std::size_t>(format.width);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view field =
            k * width < line.size() ? line.substr(k * width, width) : std::string_view();
        if (trim_white(field).empty())
            fail_at(name, line_number,
                    std::to_string(k) + " of the " + std::to_string(count) + " values of " + what +
                        " on this line");
        double value = 0;
        switch (fixed_field(field, value)) {
            case Parsed::NotNumber:
                fail_at(name, line_number, quoted(trim_white(field)) + " is not a number");
            case Parsed::OutOfRange:
                fail_at(name, line_number, quoted(trim_white(field)) + " is out of range");
            case Parsed::Number:
                break;
        }
        store(value, trim_white(field));
    }
    if (count * width < line.size() && !trim_white(line.substr(count * width)).empty())
        fail_at(name, line_number,
                quoted(trim_white(line.substr(count * width))) + " after the " +
                    std::to_string(count) + " values of " + what + " on this line");
}

}  // namespace

// The n fields of a line the quick way: true when each is a plain number (the point, an E
// exponent, within range) and blanks alone follow them; the values times factor go to out.
// False for anything else, out as it was: the slow way then says what is wrong.
bool quick_fields(std::string_view line, std::size_t width, std::size_t n, double factor,
                  std::vector<double>* out) {
    const char* const line_end = line.data() + line.size();
    const std::size_t before = out ? out->size() : 0;
    const auto give_up = [&] {
        if (out) out->resize(before);
        return false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (k * width >= line.size()) return give_up();
        const char* f = line.data() + k * width;
        const char* e = std::min(f + width, line_end);
        while (f != e && is_white(*f)) ++f;
        while (e != f && is_white(e[-1])) --e;
        if (f == e) return give_up();
        const char* digit = f + (*f == '+' || *f == '-');
        if (digit == e || !(is_digit(*digit) || *digit == '.')) return give_up();
        double value = 0;
        const auto [end, ec] = std::from_chars(f + (*f == '+'), e, value);
        if (ec != std::errc() || end != e) return give_up();
        value *= factor;
        if (!std::isfinite(value)) return give_up();
        if (out) out->push_back(value);
    }
    for (const char* p = line.data() + std::min(n * width, line.size()); p != line_end; ++p)
        if (!is_white(*p)) return give_up();
    return true;
}

void read_fixed_block(Lines& lines, FortranFormat format, std::size_t count, double factor,
                      std::vector<double>* out, const std::string& what) {
    const std::size_t per_line = static_cast<std::size_t>(format.per_line);
    const std::size_t width = static_cast<std::size_t>(format.width);
    std::size_t done = 0;
    while (done < count) {
        std::string_view line;
        if (!lines.next(line))
            fail_at(lines.name(), lines.number() + 1,
                    "the file ends inside " + what + ": " + std::to_string(done) + " of " +
                        std::to_string(count) + " values");
        const std::size_t n = std::min(per_line, count - done);
        done += n;
        if (quick_fields(line, width, n, factor, out)) continue;
        // A line of words where numbers were due: the block is shorter than its count says.
        if (std::any_of(line.begin(), line.end(), [](char c) {
                return (c >= 'A' && c <= 'Z' && c != 'E' && c != 'D') ||
                       (c >= 'a' && c <= 'z' && c != 'e' && c != 'd');
            }))
            fail_at(lines.name(), lines.number(),
                    "only " + std::to_string(done - n) + " of the " + std::to_string(count) +
                        " values of " + what + " before " + quoted(trim_white(line)));
        fixed_fields(line, lines.number(), format, n, lines.name(), what,
                     [&](double value, std::string_view text) {
                         if (!out) return;
                         value *= factor;
                         if (!std::isfinite(value))
                             fail_at(lines.name(), lines.number(),
                                     quoted(text) + " is out of range");
                         out->push_back(value);
                     });
    }
}

void read_fixed_line(std::string_view line, std::size_t line_number, FortranFormat format,
                     int count, const QString& name, std::vector<double>& out) {
    fixed_fields(line, line_number, format, static_cast<std::size_t>(count), name,
                 "the header block", [&](double value, std::string_view) { out.push_back(value); });
}

std::optional<double> acceleration_unit(std::string_view text, double gravity) {
    std::string u;
    for (char c : trim_white(text))
        if (c != ' ') u += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!u.empty() && u.back() == '.') u.pop_back();
    if (u == "g") return gravity;
    if (u == "mg") return gravity / 1000;
    if (u == "gal") return 10;
    // length / second squared, written /s2, /s^2, /s**2, /s/s, with "sec" for "s".
    std::string_view rest(u);
    double length = 0;
    for (const auto& [prefix, mm] : {std::pair{"mm/", 1.0}, std::pair{"cm/", 10.0},
                                     std::pair{"m/", 1000.0}, std::pair{"in/", 25.4}}) {
        if (rest.starts_with(prefix)) {
            length = mm;
            rest.remove_prefix(std::string_view(prefix).size());
            break;
        }
    }
    if (length == 0) return std::nullopt;
    for (std::string_view per : {"s2", "s^2", "s**2", "s/s", "sec2", "sec^2", "sec**2", "sec/sec"})
        if (rest == per) return length;
    return std::nullopt;
}

std::optional<double> epoch_seconds(int year, int month, int day, int hour, int minute,
                                    double second) {
    if (year < 1800 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || !(second >= 0 && second < 61))
        return std::nullopt;
    // Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant, "chrono-Compatible
    // Low-Level Date Algorithms", days_from_civil).
    const int y = year - (month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = long(era) * 146097 + doe - 719468;
    return double(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

double normal_azimuth(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a = 0;
    return a;
}

void orient_by_code(RecordInfo& info, std::string_view code) {
    if (code.empty()) return;
    switch (upper(code.back())) {
        case 'Z':
            info.orientation = Orientation::Vertical;
            break;
        case 'N':
            info.orientation = Orientation::Horizontal;
            if (!info.azimuth) info.azimuth = 0.0;
            break;
        case 'E':
            info.orientation = Orientation::Horizontal;
            if (!info.azimuth) info.azimuth = 90.0;
            break;
        case '1':
        case '2':
        case 'X':
        case 'Y':
            info.orientation = Orientation::Horizontal;
            break;
        default:
            break;
    }
}

double peak_of(const std::vector<double>& samples) {
    double peak = 0;
    for (double a : samples) peak = std::max(peak, std::fabs(a));
    return peak;
}

}  // namespace vannoque::formats
