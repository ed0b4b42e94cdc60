// What the record readers share: the source they read, where their messages point, numbers
// parsed in place with from_chars, lines counted as they are read, Fortran's fixed-width
// fields, acceleration units as files write them, and times. Internal to io/.
#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_file.h"
#include "record_readers.h"

namespace vannoque::formats {

using Records = std::vector<GroundRecord>;

// A file as a reader sees it. text is the decoded text (record_file.h's RecordText) of the text
// formats; bytes are the file's bytes as read, for the binary ones.
struct Source {
    QString name;  // the file as the messages name it
    QByteArray bytes;
    std::string_view text;
    const RecordOptions& options;
    RunControl* control = nullptr;
    QString folder;        // the file's folder as its path gives it ("" for a bare name)
    bool on_disk = false;  // false for bytes alone: nothing lies beside them
    // The file's bytes when they are mapped: a reader going through the text gives the pages
    // behind it back (through Progress). None for bytes in memory.
    const RecordBytes* file = nullptr;
};

// An empty record of a format, its time step given.
inline GroundRecord new_record(RecordFormat format, double dt) {
    GroundRecord record;
    record.format = format;
    record.dt = dt;
    return record;
}

// "name:line: what" (lines counted from 1) and "name: what".
[[noreturn]] void fail_at(const QString& name, std::size_t line, const std::string& what);
[[noreturn]] void fail_file(const QString& name, const std::string& what);

inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
inline bool is_break(char c) {
    return c == '\n' || c == '\r';
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// The blank of a header line: the tab and the space and their rarer kin.
inline bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
inline bool is_word(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// s without blanks and tabs at either end.
std::string_view trim(std::string_view s);
// s without white characters at either end.
std::string_view trim_white(std::string_view s);
// The next field of s split at runs of blanks, or an empty view at the end.
std::string_view next_blank_field(std::string_view& s);
// Whether s holds word (in capitals) at i, whatever the case of its letters.
bool word_at(std::string_view s, std::size_t i, std::string_view word);
// Where s holds word (in capitals) first, whatever the case, or npos.
std::size_t find_word(std::string_view s, std::string_view word);
bool starts_with_word(std::string_view s, std::string_view word);
std::size_t skip_white(std::string_view s, std::size_t i);

// The verdicts of read_number (numbers.h), the one grammar of every number written for a
// program: an optional sign, digits with an optional point, an optional exponent with digits,
// blanks around allowed; "inf", "nan", "5e", "1.2.3" and "0x1" are no numbers. A value below
// the smallest subnormal rounds as the window's conversion rounds it; one beyond the double
// range is OutOfRange.
using Parsed = NumberRead;

// A number of that grammar with the point.
Parsed parse_point(std::string_view s, double& value);

// The number that starts at first, when it is one of that grammar within from_chars' range, and
// ends at a blank, a line break or last: the end of its text. Nothing for anything else, which
// read_number then decides alone.
const char* fast_value(const char* first, const char* last, double& value);

// A number with the point, or with separator in its place.
Parsed parse_number(std::string_view s, std::string_view separator, double& value);

// The token's value times factor; a token that is no number, or whose value leaves the double
// range, is refused at its line: "'x' is not a number", "'1e999' lies outside the double range"
// (number_refusal's words); one whose value leaves the range once multiplied by factor, "'…' is
// out of range".
double number(std::string_view token, double factor, const QString& name, std::size_t line,
              std::string_view separator = kPoint);

// A header's value as an int: kNoInt for one that is no whole number within ±1e9.
inline constexpr int kNoInt = -2'000'000'000;
inline int whole(double value) {
    return value >= -1e9 && value <= 1e9 && value == static_cast<double>(static_cast<int>(value))
               ? static_cast<int>(value)
               : kNoInt;
}

// A whole number of at most nine digits, or nothing.
std::optional<long> whole_number(std::string_view token);

// %.9g
std::string as_text(double value);

// Counts lines into a run control, and stops when asked, every few thousand lines; gives the
// pages of a mapped file behind the reader back as it goes.
class Progress {
  public:
    explicit Progress(const Source& source);
    // At line number lines, which the reader has read up to where.
    void at(std::size_t lines, const char* where) {
        if (lines % 4096 == 0 && (control_ || file_)) report(lines, where);
    }
    // The reader has read up to where, whatever its line (a long line of values).
    void passed(const char* where) const noexcept {
        if (file_) file_->release_before(where);
    }
    void finish();

  private:
    void report(std::size_t lines, const char* where);
    RunControl* control_;
    const RecordBytes* file_;
};

// The lines of a source's text with their numbers, the run control told as they go.
class Lines {
  public:
    explicit Lines(const Source& source);

    // The next line, or false at the end of the text.
    bool next(std::string_view& line);
    // The next line; at the end of the text, "name:n: the file ends where <what> was expected".
    std::string_view expect(const std::string& what);
    // The number of the line returned last (0 before the first).
    std::size_t number() const { return count_; }
    // The text after the lines returned so far.
    std::string_view rest() const { return reader_.rest(); }
    // How many of count values a vector may reserve: a header's count is only a claim, and the
    // rest of the text holds no more than one value in two bytes.
    std::size_t claim(std::size_t count) const { return std::min(count, rest().size() / 2 + 1); }
    // Takes up the text from p, inside rest(), with p's line number.
    void resume(const char* p, std::size_t line);
    const QString& name() const { return name_; }
    Progress& progress() { return progress_; }
    void finish() { progress_.finish(); }

  private:
    QString name_;
    LineReader reader_;
    std::size_t count_ = 0;
    Progress progress_;
};

// Every number in values (blanks and line breaks between them, any count per line) times
// factor, appended to out; values' first line is line first_line. Refuses the first token that
// is no number, at its line. Returns the number of the last line read.
std::size_t read_free_values(std::string_view values, std::size_t first_line, double factor,
                             Progress& progress, const QString& name, std::vector<double>& out);

// A Fortran edit descriptor for a line of numbers: "(8F10.5)", "(1E15.6)", "(10I8)", "16I5".
struct FortranFormat {
    int per_line = 0;
    int width = 0;
};
// The last descriptor in text, when it holds one.
std::optional<FortranFormat> fortran_format(std::string_view text);

// count values of the fixed-width format from the next lines, per_line to a line (the last line
// may hold fewer), each field read alone as Fortran reads it (blanks around, a D exponent
// allowed). Appends them times factor to out, or only checks them where out is null. what names
// the block in the messages: "name:n: the file ends inside the acceleration data: 12 of 20
// values", "name:n: only 12 of the 20 values of the acceleration data before 'End-of-data …'",
// "name:n: 3 of the 8 values of the acceleration data on this line".
void read_fixed_block(Lines& lines, FortranFormat format, std::size_t count, double factor,
                      std::vector<double>* out, const std::string& what);

// One line of fixed-width fields from the header blocks, as doubles.
void read_fixed_line(std::string_view line, std::size_t line_number, FortranFormat format,
                     int count, const QString& name, std::vector<double>& out);

// mm/s² per unit of an acceleration unit as files write it: "g", "gal", "mg", "cm/sec2",
// "cm/s^2", "CM/S/S", "m/s**2", "mm/s/s", "in/sec2" and their like, any case, a trailing full
// stop ignored. Nothing for any other text (a velocity's "cm/sec" among them).
std::optional<double> acceleration_unit(std::string_view text, double gravity);

// s since 1970-01-01 UTC of a calendar date and time, or nothing for a date that is none.
std::optional<double> epoch_seconds(int year, int month, int day, int hour, int minute,
                                    double second);

// What the last letter of a SEED channel code says: Z vertical, N and E horizontal at 0° and
// 90° (the code's own convention), 1, 2 and the like horizontal. Leaves info as it is for
// codes that say nothing, and never overrides an azimuth already given.
void orient_by_code(RecordInfo& info, std::string_view code);

// An azimuth in degrees brought into [0, 360).
double normal_azimuth(double degrees);

// The largest |sample|.
double peak_of(const std::vector<double>& samples);

}  // namespace vannoque::formats
