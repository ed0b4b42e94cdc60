// Ground-motion records as they arrive from databases and other programs, read into samples in
// mm/s² (g = 9800 mm/s²) and a time step in s. Three formats:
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
// Numbers always use the point: an optional sign, digits with an optional point (a leading or
// trailing digit may be missing, not both), an optional exponent E or e with digits. No D
// exponents, no infinities, no NaN. Line breaks and byte-order marks as in record_lines().
//
// Every refusal is an AppError whose message names the file as given, the line (when there is
// one) and the offending text:  "path:line: 'text' is not a number",  "path: no samples".
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace vannoque {

enum class RecordFormat { Auto, Plain, At2, Columns };
enum class Units { G, MetresPerS2, CentimetresPerS2, MillimetresPerS2 };

struct RecordOptions {
    RecordFormat format = RecordFormat::Auto;  // Auto: chosen by detect_format()
    std::optional<Units> units;                // where the file does not state them
    std::optional<double> dt;                  // s, where the file does not state it
    double gravity = 9800;                     // mm/s² per g, for records in g
};

struct GroundRecord {
    std::vector<double> samples;               // mm/s²
    double dt = 0;                             // s
    RecordFormat format = RecordFormat::Auto;  // the format it was read as (never Auto)
};

// The format of a file's content: At2 when one of the first four lines holds "NPTS"; Columns
// when the first data line (after blanks, '#' comments and at most one header line) holds two
// fields; Plain otherwise.
RecordFormat detect_format(const QByteArray& bytes);

// Reads and converts a whole record file. Throws AppError naming path for a file that cannot be
// read, a folder, and every content error.
GroundRecord read_ground_record(const QString& path, const RecordOptions& options);

// The same for bytes already in memory; name stands for the file in the messages.
GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options);

// A number as these files write it (the syntax above, blanks not allowed), or nothing for any
// other text and for a value beyond the double range.
std::optional<double> file_number(std::string_view text);

// mm/s² per unit: 9800, 1000, 10, 1.
double units_factor(Units units);

// "g", "m/s2", "cm/s2", "mm/s2" and back; nothing for any other text.
std::optional<Units> units_from_name(std::string_view name);
const char* units_name(Units units);

// "auto", "plain", "at2", "columns" and back.
std::optional<RecordFormat> format_from_name(std::string_view name);
const char* format_name(RecordFormat format);

}  // namespace vannoque
