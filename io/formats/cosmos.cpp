// COSMOS strong-motion data format, V1 (uncorrected) and V2 (corrected) volumes, CESMD's .V2c
// among them (COSMOS Strong-Motion Data Format, v1.20, 2001). Each section of a file is one
// channel's data: a text header (its first line says how many lines), the integer and real
// header blocks, comment lines starting with '|', then the data in the Fortran format its first
// line states, and an end-of-data line. The blocks' own lines give their counts and formats; the
// headers give the units code (integer 3), the azimuth (integer 54), the start time (integers
// 40–45 and real 30), the sampling interval in ms (real 62) and the peak (real 64). Sections of
// velocity or displacement (a V2 file may hold all three) are read past.
#include <cmath>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

bool is_cosmos(const Probe& probe) {
    const FirstLines first = first_lines(probe.text, 1);
    return first.count == 1 && find_word(first.line[0], "(FORMAT V") != std::string_view::npos &&
           find_word(first.line[0], "TEXT LINES") != std::string_view::npos;
}

// The whole number that starts text after blanks.
std::optional<long> leading_whole(std::string_view text) {
    std::string_view rest = text;
    return whole_number(next_blank_field(rest));
}

// A header block: its line ("100 Integer-header values follow on 10 lines, Format= (10I8)"),
// then its values. Returns them with the line number of the block's first line.
struct Block {
    std::vector<double> values;
    std::size_t first_line = 0;
    FortranFormat format;
    // The line of value k (0-based).
    std::size_t line_of(std::size_t k) const {
        return first_line + k / static_cast<std::size_t>(format.per_line);
    }
};

Block header_block(Lines& lines, const char* what, std::size_t at_least) {
    const std::string_view line = lines.expect("the line of the " + std::string(what) + " header");
    const auto count = leading_whole(line);
    const auto format = fortran_format(line);
    if (!count || *count < static_cast<long>(at_least) ||
        find_word(line, "FOLLOW") == std::string_view::npos || !format)
        fail_at(lines.name(), lines.number(),
                quoted(trim(line)) + " is no line of " + std::to_string(at_least) + " or more " +
                    what + "-header values and their format");
    Block block;
    block.first_line = lines.number() + 1;
    block.format = *format;
    block.values.reserve(lines.claim(static_cast<std::size_t>(*count)));
    read_fixed_block(lines, *format, static_cast<std::size_t>(*count), 1.0, &block.values,
                     "the " + std::string(what) + " header");
    return block;
}

struct UnitsCode {
    int code;
    const char* name;
};
constexpr UnitsCode kAccelerationUnits[] = {{2, "g"},    {4, "cm/s/s"}, {7, "in/s/s"},
                                            {10, "gal"}, {11, "mg"},    {12, "micro g"}};

double code_factor(int code, double gravity) {
    switch (code) {
        case 2:
            return gravity;
        case 4:
        case 10:
            return 10;
        case 7:
            return 25.4;
        case 11:
            return gravity / 1e3;
        default:  // 12
            return gravity / 1e6;
    }
}

// COSMOS table 8's orientation codes: 1–360 an azimuth (360 north), 400–402 vertical, the
// others horizontal without an azimuth.
void orient(RecordInfo& info, int code) {
    struct Named {
        int code;
        const char* name;
    };
    static const Named vertical[] = {{400, "Up"}, {401, "Down"}, {402, "Vert"}};
    static const Named horizontal[] = {{500, "Radl"}, {501, "Tran"}, {600, "Long"},
                                       {601, "Tang"}, {700, "H1"},   {701, "H2"}};
    if (code >= 1 && code <= 360) {
        info.orientation = Orientation::Horizontal;
        info.azimuth = normal_azimuth(code);
        info.component = std::to_string(code);
        return;
    }
    for (const Named& n : vertical)
        if (n.code == code) {
            info.orientation = Orientation::Vertical;
            info.component = n.name;
        }
    for (const Named& n : horizontal)
        if (n.code == code) {
            info.orientation = Orientation::Horizontal;
            info.component = n.name;
        }
}

// "Code:AK-BMR" on the station line: network and station.
void station_from_text(RecordInfo& info, std::string_view line) {
    const std::size_t at = find_word(line, "CODE:");
    if (at == std::string_view::npos) return;
    std::string_view rest = line.substr(at + 5);
    const std::string_view code = next_blank_field(rest);
    const std::size_t dash = code.find('-');
    if (dash == std::string_view::npos) {
        info.station = std::string(code);
    } else {
        info.network = std::string(code.substr(0, dash));
        info.station = std::string(code.substr(dash + 1));
    }
}

// CESMD's comment "|<SCNL>BMR.BNZ.AK.--": station, channel, network, location.
void station_from_scnl(RecordInfo& info, std::string_view comment) {
    const std::size_t at = find_word(comment, "<SCNL>");
    if (at == std::string_view::npos) return;
    std::string_view rest = comment.substr(at + 6);
    const std::string_view scnl = next_blank_field(rest);
    std::string_view part[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        const std::size_t dot = scnl.find('.', start);
        part[k] = scnl.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (dot == std::string_view::npos) {
            if (k < 3) return;
            break;
        }
        start = dot + 1;
    }
    info.station = std::string(part[0]);
    info.channel_code = std::string(part[1]);
    info.network = std::string(part[2]);
    info.location = part[3] == "--" ? std::string() : std::string(part[3]);
}

// One section, from its first line; appends a record when it holds acceleration.
void read_section(Lines& lines, std::string_view first, const Source& source, Records& records) {
    const QString& name = source.name;
    // "(Format v01.20 with 13 text lines)"
    std::size_t text_lines = 13;
    if (const std::size_t with = find_word(first, "WITH "); with != std::string_view::npos) {
        if (const auto n = leading_whole(first.substr(with + 5)); n && *n >= 2 && *n <= 1000)
            text_lines = static_cast<std::size_t>(*n);
    }
    GroundRecord record = new_record(RecordFormat::Cosmos, 0);
    RecordInfo& info = record.info;
    double unknown = -999;
    for (std::size_t k = 1; k < text_lines; ++k) {
        const std::string_view line =
            lines.expect("the COSMOS text header's line " + std::to_string(k + 1));
        if (k == 4) station_from_text(info, line);
        // "Values used when parameter or data value is unknown/unspecified:   -999, -999.00"
        if (const std::size_t colon = line.find(':');
            find_word(line, "UNKNOWN") != std::string_view::npos &&
            colon != std::string_view::npos) {
            std::string_view rest = line.substr(colon + 1);
            std::string_view token = next_blank_field(rest);
            if (!token.empty() && token.back() == ',') token.remove_suffix(1);
            if (const auto value = whole_number(token)) unknown = double(*value);
        }
    }
    const Block ints = header_block(lines, "integer", 55);
    const Block reals = header_block(lines, "real", 64);

    // "  6 Comment line(s) follow, each starting with a "|":"
    const std::string_view comment_line = lines.expect("the line of the comments");
    const auto comments = leading_whole(comment_line);
    if (!comments || *comments < 0 || find_word(comment_line, "COMMENT") == std::string_view::npos)
        fail_at(name, lines.number(),
                quoted(trim(comment_line)) + " is no line of the comments' count");
    for (long k = 0; k < *comments; ++k) station_from_scnl(info, lines.expect("a comment line"));

    // "42000 acceleration pts, approx  210 secs, units=cm/sec2(04),Format=(1E15.6)"
    const std::string_view data_line = lines.expect("the line of the data");
    const std::size_t data_number = lines.number();
    const auto npts = leading_whole(data_line);
    const auto format = fortran_format(data_line);
    if (!npts || *npts < 0 || !format || find_word(data_line, "PTS") == std::string_view::npos)
        fail_at(name, data_number,
                quoted(trim(data_line)) + " is no line of the data's count and format");
    const std::size_t count = static_cast<std::size_t>(*npts);
    const int type = whole(ints.values[1]);
    const bool acceleration =
        type == 1 ||
        (type == whole(unknown) && find_word(data_line, "ACCEL") != std::string_view::npos);
    if (!acceleration) {
        read_fixed_block(lines, *format, count, 1.0, nullptr, "the data");
    } else {
        const int code = whole(ints.values[2]);
        const UnitsCode* units = nullptr;
        for (const UnitsCode& u : kAccelerationUnits)
            if (u.code == code) units = &u;
        if (!units)
            fail_at(name, ints.line_of(2),
                    "units code " + std::to_string(code) +
                        " is not one of an acceleration's (2 g, 4 cm/s/s, 7 in/s/s, 10 gal, "
                        "11 mg, 12 micro g)");
        const double factor = code_factor(code, source.options.gravity);
        const double dt_ms = reals.values[61];
        if (dt_ms == unknown || !(dt_ms > 0) || !std::isfinite(dt_ms))
            fail_at(name, reals.line_of(61),
                    "the sampling interval (real value 62) " + as_text(dt_ms) +
                        " ms is not a positive time step");
        record.dt = dt_ms / 1000;
        info.units_found = units->name;
        if (const std::size_t at = find_word(data_line, "UNITS="); at != std::string_view::npos) {
            const std::string_view rest = data_line.substr(at + 6);
            info.units_found = std::string(trim(rest.substr(0, rest.find_first_of("(,"))));
        }
        info.units_source = UnitsSource::File;
        orient(info, whole(ints.values[53]));
        if (info.orientation == Orientation::Unknown || info.component.empty()) {
            orient_by_code(info, info.channel_code);
            if (info.component.empty()) info.component = info.channel_code;
        }
        const double second = reals.values[29];
        if (second != unknown)
            info.start_time = epoch_seconds(whole(ints.values[39]), whole(ints.values[41]),
                                            whole(ints.values[42]), whole(ints.values[43]),
                                            whole(ints.values[44]), second);
        if (reals.values[63] != unknown) info.header_peak = std::fabs(reals.values[63] * factor);
        record.samples.reserve(lines.claim(count));
        read_fixed_block(lines, *format, count, factor, &record.samples, "the acceleration data");
        if (count == 0) fail_at(name, data_number, "no samples");
    }
    // "End-of-data for ChanBNZ acceleration", "/&  ----------  End of data for channel  1"
    const std::string_view end = lines.expect("the end-of-data line");
    if (find_word(end, "END") == std::string_view::npos)
        fail_at(name, lines.number(),
                quoted(trim(end)) + " is no end-of-data line: the data run on beyond " +
                    std::to_string(count) + " values");
    if (acceleration) records.push_back(std::move(record));
}

Records read_cosmos(const Source& source) {
    Lines lines(source);
    Records records;
    std::string_view line;
    bool any = false;
    while (lines.next(line)) {
        if (trim_white(line).empty()) continue;
        if (find_word(line, "(FORMAT V") == std::string_view::npos)
            fail_at(source.name, lines.number(),
                    quoted(trim(line)) + " is no first line of a COSMOS header");
        any = true;
        read_section(lines, line, source, records);
    }
    lines.finish();
    if (!any) fail_file(source.name, "no COSMOS header");
    if (records.empty())
        fail_file(source.name, "no acceleration data: only velocity or displacement");
    return records;
}

}  // namespace

extern const Format kCosmosFormat{RecordFormat::Cosmos, "cosmos", "COSMOS V1/V2", false, is_cosmos,
                                  read_cosmos};

}  // namespace vannoque::formats
