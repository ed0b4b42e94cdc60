// CSMIP/DMG Volume 2 (California Strong Motion Instrumentation Program's corrected records):
// one section per channel, each a 25-line text header, 100 integers (16I5, 7 lines) and 100
// reals (8F10, 13 lines), then the acceleration, velocity and displacement blocks, each opened
// by its own line ("7500 points of accel data equally spaced at .010 sec, in cm/sec2.
// (8f10.6)"), and an end-of-data line. The acceleration block is read; the header's text lines
// give the start time, the station, the channel's orientation and the peak.
#include <cmath>
#include <cstdio>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

constexpr int kTextLines = 25;
constexpr FortranFormat kIntegers{16, 5};
constexpr FortranFormat kReals{8, 10};

bool is_dmg(const Probe& probe) {
    const FirstLines first = first_lines(probe.text, 2);
    return first.count == 2 &&
           find_word(first.line[0], "CORRECTED ACCELEROGRAM") != std::string_view::npos &&
           find_word(first.line[1], "UNCORRECTED ACCELEROGRAM DATA") != std::string_view::npos;
}

// The number after the first '=' in line and the units after it: "Peak acceleration = 27.114
// cm/sec/sec at ...".
std::optional<double> peak_line(std::string_view line, double gravity) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(eq + 1);
    double value = 0;
    if (parse_point(next_blank_field(rest), value) != Parsed::Number) return std::nullopt;
    const auto unit = acceleration_unit(next_blank_field(rest), gravity);
    if (!unit) return std::nullopt;
    return std::fabs(value * *unit);
}

// "Start time:  8/24/14, 10:20:33.0 UTC": the two-digit year placed by the integer header's
// four-digit one when it ends in the same digits.
std::optional<double> start_time(std::string_view line, int header_year) {
    const std::size_t at = find_word(line, "START TIME:");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string text(line.substr(at + 11));
    int mo = 0, d = 0, y = 0, h = 0, mi = 0;
    double s = 0;
    if (std::sscanf(text.c_str(), " %d/%d/%d, %d:%d:%lf", &mo, &d, &y, &h, &mi, &s) != 6)
        return std::nullopt;
    if (y < 100)
        y = header_year % 100 == y && header_year > 1900 ? header_year
            : y < 30                                     ? 2000 + y
                                                         : 1900 + y;
    return epoch_seconds(y, mo, d, h, mi, s);
}

// "Chan  1:  H1", "Chan  2:  Up", "Chan  3:  360 Deg"
void orient(RecordInfo& info, std::string_view line, int code) {
    const std::size_t at = find_word(line, "CHAN");
    if (at != std::string_view::npos) {
        const std::size_t colon = line.find(':', at);
        if (colon != std::string_view::npos) {
            std::string_view rest = line.substr(colon + 1);
            const std::string_view first = next_blank_field(rest);
            const std::string_view second = next_blank_field(rest);
            info.component = std::string(first);
            double azimuth = 0;
            if (parse_point(first, azimuth) == Parsed::Number && starts_with_word(second, "DEG")) {
                info.component += " " + std::string(second);
                info.orientation = Orientation::Horizontal;
                info.azimuth = normal_azimuth(azimuth);
                return;
            }
            if (starts_with_word(first, "UP") || starts_with_word(first, "DOWN") ||
                starts_with_word(first, "VERT")) {
                info.orientation = Orientation::Vertical;
                return;
            }
            if (starts_with_word(first, "H")) info.orientation = Orientation::Horizontal;
        }
    }
    // The integer header's orientation: an azimuth, or 500 and 600 for the vertical.
    if (code >= 0 && code <= 360 && info.orientation != Orientation::Vertical) {
        info.orientation = Orientation::Horizontal;
        info.azimuth = normal_azimuth(code);
    } else if (code == 500 || code == 600) {
        info.orientation = Orientation::Vertical;
    }
}

// A block's line: count, what, units and format.
struct BlockLine {
    std::size_t count = 0;
    bool acceleration = false;
    std::string units;
    FortranFormat format;
};

std::optional<BlockLine> block_line(std::string_view line) {
    std::string_view rest = line;
    const auto count = whole_number(next_blank_field(rest));
    const std::size_t of = find_word(line, "POINTS OF ");
    const auto format = fortran_format(line);
    if (!count || *count < 0 || of == std::string_view::npos || !format) return std::nullopt;
    BlockLine block;
    block.count = static_cast<std::size_t>(*count);
    block.acceleration = word_at(line, of + 10, "ACCEL");
    block.format = *format;
    // ", in cm/sec2. (8f10.6)": the units run from " in " to the format's parenthesis.
    const std::size_t in = find_word(line, " IN ");
    if (in != std::string_view::npos) {
        std::string_view units = line.substr(in + 4);
        units = trim_white(units.substr(0, units.find('(')));
        while (!units.empty() && (units.back() == '.' || units.back() == ','))
            units.remove_suffix(1);
        block.units = std::string(units);
    }
    return block;
}

void read_channel(Lines& lines, const Source& source, Records& records) {
    const QString& name = source.name;
    GroundRecord record = new_record(RecordFormat::Dmg, 0);
    RecordInfo& info = record.info;
    std::string_view text[kTextLines];
    std::size_t text_number[kTextLines] = {};
    text[0] = lines.expect("a channel's header");
    text_number[0] = lines.number();
    if (find_word(text[0], "CORRECTED ACCELEROGRAM") == std::string_view::npos)
        fail_at(name, lines.number(),
                quoted(trim(text[0])) + " is no first line of a channel's header");
    for (int k = 1; k < kTextLines; ++k) {
        text[k] = lines.expect("the channel header's line " + std::to_string(k + 1));
        text_number[k] = lines.number();
    }
    std::vector<double> ints, reals;
    for (int k = 0; k < 7; ++k)
        read_fixed_line(lines.expect("the integer header"), lines.number(), kIntegers,
                        k < 6 ? 16 : 4, name, ints);
    for (int k = 0; k < 13; ++k)
        read_fixed_line(lines.expect("the real header"), lines.number(), kReals, k < 12 ? 8 : 4,
                        name, reals);

    for (int k = 0; k < kTextLines; ++k) {
        const std::string_view line = text[k];
        if (const std::size_t at = find_word(line, "STATION NO."); at != std::string_view::npos) {
            std::string_view rest = line.substr(at + 11);
            info.station = std::string(next_blank_field(rest));
        }
        if (!info.start_time) info.start_time = start_time(line, whole(ints[23]));
        if (starts_with_word(trim_white(line), "PEAK ACCELERATION")) {
            info.header_peak = peak_line(line, source.options.gravity);
            if (!info.header_peak)
                fail_at(name, text_number[k], quoted(trim(line)) + " is no peak in known units");
        }
    }
    orient(info, text[7], whole(ints[26]));
    if (info.component.empty()) orient(info, text[0], whole(ints[26]));

    bool have = false;
    std::string_view line;
    for (;;) {
        line = lines.expect("a data block or the channel's end-of-data line");
        if (find_word(line, "END OF DATA") != std::string_view::npos) break;
        const auto block = block_line(line);
        if (!block)
            fail_at(name, lines.number(),
                    quoted(trim(line)) + " is no line of a data block's count and format");
        if (!block->acceleration) {
            read_fixed_block(lines, block->format, block->count, 1.0, nullptr, "the data");
            continue;
        }
        if (have) fail_at(name, lines.number(), "a second acceleration block in one channel");
        have = true;
        const std::size_t block_number = lines.number();
        const auto unit = acceleration_unit(block->units, source.options.gravity);
        if (!unit) fail_at(name, block_number, "unknown units " + quoted(block->units));
        // "equally spaced at  .010 sec"
        const std::size_t at = find_word(line, " AT ");
        std::string_view rest =
            at == std::string_view::npos ? std::string_view() : line.substr(at + 4);
        double dt = 0;
        if (parse_point(next_blank_field(rest), dt) != Parsed::Number || !(dt > 0))
            fail_at(name, block_number, quoted(trim(line)) + " states no positive time step");
        record.dt = dt;
        info.units_found = block->units;
        info.units_source = UnitsSource::File;
        if (block->count == 0) fail_at(name, block_number, "no samples");
        record.samples.reserve(lines.claim(block->count));
        read_fixed_block(lines, block->format, block->count, *unit, &record.samples,
                         "the acceleration data");
    }
    if (!have) fail_at(name, lines.number(), "a channel with no acceleration block ends here");
    records.push_back(std::move(record));
}

Records read_dmg(const Source& source) {
    Lines lines(source);
    Records records;
    // Channel after channel while any text is left; blank lines between them are none.
    while (lines.rest().find_first_not_of(" \t\r\n\v\f") != std::string_view::npos) {
        LineReader peek(lines.rest());
        std::string_view line;
        peek.next(line);
        if (trim_white(line).empty())
            lines.next(line);
        else
            read_channel(lines, source, records);
    }
    lines.finish();
    if (records.empty()) fail_file(source.name, "no channel");
    return records;
}

}  // namespace

extern const Format kDmgFormat{RecordFormat::Dmg, "dmg", "CSMIP/DMG V2", false, is_dmg, read_dmg};

}  // namespace vannoque::formats
