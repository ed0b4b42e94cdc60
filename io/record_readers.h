// Ground-motion records as they arrive from databases and other programs, read into samples in
// mm/s² and a time step in s. Three formats:
//
//   Plain    one acceleration per line (the window's record file); no time step in the file, so
//            it must be given; mm/s² unless the units are given.
//   At2      PEER NGA: four header lines (database, event, units line, "NPTS=  7995, DT= .0050
//            SEC" or the older "  2688   0.0200   NPTS, DT"), then the values, any count per line.
//            Units from the file (g as published); velocity and displacement files are refused.
//   Columns  time and acceleration per line, separated by blanks, a tab or a comma; blank lines
//            and '#' comments anywhere, one header line before the data. The time step comes from
//            the time column, whose spacing must be uniform within 1e-6 relative; mm/s² unless
//            the units are given.
//
// Numbers are read_number's (numbers.h), the grammar of every number written for a program:
// an optional sign, digits with an optional point (a leading or trailing digit may be missing,
// not both), an optional exponent E or e with digits. No D exponents, no infinities, no NaN. In
// Columns files a decimal separator other than the point may be given
// (the window passes its locale's): a number may then use it in place of the point, and where it
// is the comma, a comma never separates columns. Line breaks, encodings and binary content as in
// RecordText (record_file.h): a binary file is no record of any format.
//
// Every value is parsed from the bytes with std::from_chars: no string is built per line.
//
// Every refusal is an AppError whose message names the file as given, the line (when there is
// one) and the offending text, cut to a readable length: "path:line: 'text' is not a number",
// "path: no samples".
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers.h"
#include "run_control.h"
#include "solvers.h"

namespace vannoque {

class RecordText;

enum class RecordFormat { Auto, Plain, At2, Columns };
enum class Units { G, MetresPerS2, CentimetresPerS2, MillimetresPerS2 };

struct RecordOptions {
    RecordFormat format = RecordFormat::Auto;  // Auto: chosen by detect_format()
    std::optional<Units> units;                // where the file does not state them
    std::optional<double> dt;                  // s, where the file does not state it
    double gravity = kStandardGravity;         // mm/s² per g, for records in g
    std::string decimal_separator{kPoint};     // Columns' numbers, beside the point
};

struct GroundRecord {
    std::vector<double> samples;               // mm/s²
    double dt = 0;                             // s
    RecordFormat format = RecordFormat::Auto;  // the format it was read as (never Auto)
};

// The format of a file's content, from its first lines only: At2 when one of the first four
// lines holds "NPTS"; Columns when the first data line (after blanks, '#' comments and at most
// one header line) holds two fields; Plain otherwise. With a comma as decimal separator, a comma
// splits no fields.
RecordFormat detect_format(const QByteArray& bytes, std::string_view separator = kPoint);
RecordFormat detect_format(const RecordText& text, std::string_view separator = kPoint);

// Reads and converts a whole record file. Throws AppError naming path for a file that cannot be
// read, one that is no regular file (never opened: a named pipe would block) and every content
// error. With a control, counts the lines read (of how many) and stops with Cancelled when asked.
GroundRecord read_ground_record(const QString& path, const RecordOptions& options,
                                RunControl* control = nullptr);

// The same for bytes already in memory; name stands for the file in the messages.
GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options, RunControl* control = nullptr);
GroundRecord parse_ground_record(const RecordText& text, const QString& name,
                                 const RecordOptions& options, RunControl* control = nullptr);

// A number as read_number reads it with the point, or nothing for any other text and for a value
// beyond the double range.
std::optional<double> file_number(std::string_view text);

// mm/s² per unit: gravity (mm/s² per g), 1000, 10, 1.
double units_factor(Units units, double gravity);

// "g", "m/s2", "cm/s2", "mm/s2" and back; nothing for any other text.
std::optional<Units> units_from_name(std::string_view name);
const char* units_name(Units units);

// "auto", "plain", "at2", "columns" and back.
std::optional<RecordFormat> format_from_name(std::string_view name);
const char* format_name(RecordFormat format);

}  // namespace vannoque
