// Ground-motion records as they arrive from databases and other programs, read into samples in
// mm/s² and a time step in s, with what the file says of them (station, component, azimuth,
// start time, units, its own peak). The format is found from the content, never from the file's
// name (formats/format_table.h lists them and the test each one passes). Three formats have no
// header worth the name:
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
// and the databases' own: K-NET/KiK-net ASCII, COSMOS V1/V2, CSMIP/DMG V2, ESM ASCII, GeoNet
// V1A/V2A, miniSEED (with StationXML) and SAC (docs/formats.md has the table and the unit rules).
// A file with several acceleration channels gives one record each, named "<file>#<n>" in the
// file's channel order.
//
// Numbers are read_number's (numbers.h), the grammar of every number written for a program:
// an optional sign, digits with an optional point (a leading or trailing digit may be missing,
// not both), an optional exponent E or e with digits. No D exponents, no infinities, no NaN. In
// Columns files a decimal separator other than the point may be given
// (the window passes its locale's): a number may then use it in place of the point, and where it
// is the comma, a comma never separates columns. Line breaks, encodings and binary content as in
// RecordText (record_file.h): binary content that is neither miniSEED nor SAC is no record.
//
// Every value is parsed from the bytes with std::from_chars: no string is built per line.
//
// Every refusal is an AppError whose message names the file as given, the line (when there is
// one) and the offending text, cut to a readable length: "path:line: 'text' is not a number",
// "path: no samples", "path: not a record in any known format (first line: 'text')". Nothing is
// returned of a file that breaks its format anywhere.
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

// The record formats (formats/format_table.h has the order detection tries them in); their
// names for --format are format_name()'s.
enum class RecordFormat {
    Auto,
    Plain,
    At2,
    Columns,
    Knet,      // K-NET and KiK-net ASCII
    Cosmos,    // COSMOS V1 and V2, CESMD's .V2c among them
    Dmg,       // CSMIP/DMG V2
    Esm,       // ESM ASCII
    GeoNet,    // GeoNet V1A and V2A
    MiniSeed,  // with StationXML for counts
    Sac,       // SAC binary
};
enum class Units { G, MetresPerS2, CentimetresPerS2, MillimetresPerS2 };

struct RecordOptions {
    RecordFormat format = RecordFormat::Auto;  // Auto: chosen from the content
    std::optional<Units> units;                // where the file does not state them
    std::optional<double> dt;                  // s, where the file does not state it
    double gravity = kStandardGravity;         // mm/s² per g, for records in g
    std::string decimal_separator{kPoint};     // Columns' numbers, beside the point
    std::optional<int> channel;                // n of "<file>#<n>", for read_ground_record
    QString stationxml;                        // miniSEED's StationXML; empty: NET.STA.xml beside
    // Read the file through a mapping: a long record's text is never in memory whole beside its
    // samples. A file that another program cuts shorter while it is read then ends the process
    // (SIGBUS), where reading it whole keeps the bytes as they were: only a program that loses
    // nothing by ending so asks for it (the batch program, whose results are renamed into place
    // only when whole). The window and the Python module read files whole.
    bool map_file = false;
};

// How a channel lies: horizontal, vertical, or not said by the file.
enum class Orientation { Unknown, Horizontal, Vertical };

// Where the units the samples were converted from came from.
enum class UnitsSource {
    File,     // stated by the file (or its StationXML)
    Given,    // given by the caller (RecordOptions::units)
    Assumed,  // neither: mm/s² for plain and two-column files, m/s² for a SAC accelerometer
};

// What a file says of one of its channels. Empty texts and empty optionals where it says
// nothing; the pairing of components and the record line use them as they stand.
struct RecordInfo {
    std::string name;          // the file as given, or "<file>#<n>" in a file of several channels
    int channel = 1;           // n: the channel's place among the file's acceleration channels
    int channels = 1;          // how many acceleration channels the file holds
    std::string network;       // FDSN network code ("BK"), where the file gives one
    std::string station;       // station code ("AOM001", "58667", "WPWS")
    std::string location;      // FDSN location code ("00")
    std::string channel_code;  // SEED channel code ("HNE") where the file gives one
    std::string component;     // the file's own name for it: "EW", "NS2", "S16W", "Up", "H1", "HNE"
    Orientation orientation = Orientation::Unknown;
    std::optional<double> azimuth;     // degrees clockwise from north, [0, 360), horizontal only
    std::optional<double> start_time;  // the first sample, s since 1970-01-01T00:00:00 UTC
    std::string units_found;           // as the file writes them ("gal", "cm/sec2", "counts")
    UnitsSource units_source = UnitsSource::Assumed;
    std::optional<double> header_peak;  // mm/s², the largest |acceleration| the header states
};

struct GroundRecord {
    std::vector<double> samples;               // mm/s²
    double dt = 0;                             // s
    RecordFormat format = RecordFormat::Auto;  // the format it was read as (never Auto)
    RecordInfo info;
};

// The format of a file's content, from its first lines (or its first bytes, for the binary
// formats): each database's format by its own marks (formats/format_table.h), At2 when one of
// the first four lines holds "NPTS"; Columns when the first data line (after blanks, '#'
// comments and at most one header line) holds two fields; Plain otherwise, a file of no known
// format included (which reading then refuses). With a comma as decimal separator, a comma
// splits no fields. The RecordText overload sees no binary format.
RecordFormat detect_format(const QByteArray& bytes, std::string_view separator = kPoint);
RecordFormat detect_format(const RecordText& text, std::string_view separator = kPoint);
// The same, but nothing where detect_format falls back to Plain for content no format claims
// (binary content of no binary format, a text whose first data line is no number).
std::optional<RecordFormat> find_format(const QByteArray& bytes,
                                        std::string_view separator = kPoint);

// Reads and converts every acceleration channel of a record file, in the file's order. Throws
// AppError naming path for a file that cannot be read, one that is no regular file (never
// opened: a named pipe would block) and every content error. With a control, counts the lines
// read (of how many) and stops with Cancelled when asked. A path "<file>#<n>" that names no file
// while <file> exists reads that file's channel n alone.
std::vector<GroundRecord> read_ground_records(const QString& path, const RecordOptions& options,
                                              RunControl* control = nullptr);

// One record: the file's only channel, or the one options.channel or a "<file>#<n>" path names.
// A file of several channels with none named is refused with the list of its channels, so that
// no front end takes one of them unawares.
GroundRecord read_ground_record(const QString& path, const RecordOptions& options,
                                RunControl* control = nullptr);

// The same for bytes already in memory; name stands for the file in the messages. Bytes have no
// folder: a StationXML is found only where options.stationxml names it.
std::vector<GroundRecord> parse_ground_records(const QByteArray& bytes, const QString& name,
                                               const RecordOptions& options,
                                               RunControl* control = nullptr);
GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options, RunControl* control = nullptr);
// Text formats only (the text holds no binary record).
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

// "auto", "plain", "at2", "columns", "knet", "cosmos", "dmg", "esm", "geonet", "mseed", "sac"
// and back.
std::optional<RecordFormat> format_from_name(std::string_view name);
const char* format_name(RecordFormat format);
// The format for people: "K-NET/KiK-net ASCII", "CSMIP/DMG V2", "plain".
const char* format_title(RecordFormat format);
// Every name format_from_name takes, "auto, plain, at2, …, sac", for the messages.
std::string format_names();

// The first sample's time as ISO 8601 UTC to the millisecond, "2014-08-24T10:20:14.000Z", or ""
// when the file gives none.
std::string start_time_text(const RecordInfo& info);

}  // namespace vannoque
