// GeoNet V1A and V2A (GNS Science, New Zealand): three components in one file, each a 16-line
// text header, 100 reals (10 to a line, 8 wide), then the data 10 to a line, 8 wide: V1A the
// acceleration alone ("Raw readings in units of 1.00 mm/s/s"), V2A acceleration, velocity and
// displacement in mm/s², mm/s and mm. The header's text gives the count ("Number of points"),
// the component ("Component S16W", "Up") and the peak; its reals the time step (value 66) and
// the start time (values 9, 10, 19, 20, 39, 40), and the velocity's and displacement's counts
// (values 35 and 36).
#include <cmath>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

constexpr int kTextLines = 16;
constexpr FortranFormat kReals{10, 8};
constexpr FortranFormat kData{10, 8};

bool is_geonet(const Probe& probe) {
    const FirstLines first = first_lines(probe.text, 1);
    return first.count == 1 && find_word(first.line[0], "GNS SCIENCE") != std::string_view::npos &&
           find_word(first.line[0], "ACCELEROGRAM") != std::string_view::npos;
}

// "S16W" is 16° west of south, 196°; "N28W" 332°; "Up" vertical.
void orient(RecordInfo& info, std::string_view component) {
    info.component = std::string(component);
    if (starts_with_word(component, "UP") || starts_with_word(component, "DOWN")) {
        info.orientation = Orientation::Vertical;
        return;
    }
    if (component.size() < 3) return;
    const char from = upper(component.front()), to = upper(component.back());
    double angle = 0;
    if ((from != 'N' && from != 'S') || (to != 'E' && to != 'W') ||
        parse_point(component.substr(1, component.size() - 2), angle) != Parsed::Number)
        return;
    const double azimuth =
        from == 'N' ? (to == 'E' ? angle : 360 - angle) : (to == 'E' ? 180 - angle : 180 + angle);
    info.orientation = Orientation::Horizontal;
    info.azimuth = normal_azimuth(azimuth);
}

// The whole number after word in line ("Number of points  5800").
std::optional<long> whole_after(std::string_view line, std::string_view word) {
    const std::size_t at = find_word(line, word);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + word.size());
    return whole_number(next_blank_field(rest));
}

// A count in the real header, as a whole number.
std::size_t count_of(double value, std::size_t line, const QString& name, const char* what) {
    if (!(value >= 0 && value < 1e9 && value == std::floor(value)))
        fail_at(name, line,
                std::string("the ") + what + " count " + as_text(value) + " is not a whole number");
    return static_cast<std::size_t>(value);
}

void read_component(Lines& lines, const Source& source, Records& records) {
    const QString& name = source.name;
    GroundRecord record = new_record(RecordFormat::GeoNet, 0);
    RecordInfo& info = record.info;
    std::string_view text[kTextLines];
    std::size_t text_number[kTextLines] = {};
    for (int k = 0; k < kTextLines; ++k) {
        text[k] = lines.expect("the component header's line " + std::to_string(k + 1));
        text_number[k] = lines.number();
    }
    if (find_word(text[0], "ACCELEROGRAM") == std::string_view::npos)
        fail_at(name, text_number[0],
                quoted(trim(text[0])) + " is no first line of a component's header");
    std::vector<double> reals;
    const std::size_t reals_line = lines.number() + 1;
    read_fixed_block(lines, kReals, 100, 1.0, &reals, "the real header");

    // "Site WPWS      39 56 38S ..."
    std::string_view site = text[1];
    next_blank_field(site);
    info.station = std::string(next_blank_field(site));
    info.network = "NZ";

    const auto npts = whole_after(text[9], "NUMBER OF POINTS");
    if (!npts || *npts < 1)
        fail_at(name, text_number[9], quoted(trim(text[9])) + " states no number of points");
    const std::size_t velocity = count_of(reals[34], reals_line + 3, name, "velocity");
    const std::size_t displacement = count_of(reals[35], reals_line + 3, name, "displacement");
    const double dt = reals[65];
    if (!(dt > 0 && std::isfinite(dt)))
        fail_at(name, reals_line + 6, "the time step " + as_text(dt) + " s is not positive");
    record.dt = dt;

    // V1A: "Raw readings in units of 1.00 mm/s/s at intervals of 0.005 s"; V2A: mm/s².
    double factor = 1;
    info.units_found = "mm/s/s";
    if (const std::size_t of = find_word(text[10], "UNITS OF "); of != std::string_view::npos) {
        std::string_view rest = text[10].substr(of + 9);
        double scale = 0;
        const std::string_view scale_text = next_blank_field(rest);
        const std::string_view unit_text = next_blank_field(rest);
        const auto unit = acceleration_unit(unit_text, source.options.gravity);
        if (parse_point(scale_text, scale) != Parsed::Number || !unit)
            fail_at(name, text_number[10],
                    "unknown units " + quoted(trim(text[10].substr(of + 9))));
        factor = scale * *unit;
        info.units_found = std::string(scale_text) + " " + std::string(unit_text);
    }
    info.units_source = UnitsSource::File;

    std::string_view component = text[12];
    next_blank_field(component);
    orient(info, next_blank_field(component));
    // "Acceleration:  peak    -41.6 mm/s/s at  43.68 sec"
    if (const std::size_t at = find_word(text[13], "PEAK"); at != std::string_view::npos) {
        std::string_view rest = text[13].substr(at + 4);
        double peak = 0;
        const std::string_view value = next_blank_field(rest);
        const auto unit = acceleration_unit(next_blank_field(rest), source.options.gravity);
        if (parse_point(value, peak) != Parsed::Number || !unit)
            fail_at(name, text_number[13], quoted(trim(text[13])) + " is no peak in known units");
        info.header_peak = std::fabs(peak * *unit);
    }
    // Year, month, day, hour, minute and milliseconds of the first sample.
    info.start_time = epoch_seconds(whole(reals[8]), whole(reals[9]), whole(reals[18]),
                                    whole(reals[19]), whole(reals[38]), reals[39] / 1000);

    const std::size_t count = static_cast<std::size_t>(*npts);
    record.samples.reserve(lines.claim(count));
    read_fixed_block(lines, kData, count, factor, &record.samples, "the acceleration data");
    read_fixed_block(lines, kData, velocity, 1.0, nullptr, "the velocity data");
    read_fixed_block(lines, kData, displacement, 1.0, nullptr, "the displacement data");
    records.push_back(std::move(record));
}

Records read_geonet(const Source& source) {
    Lines lines(source);
    Records records;
    while (lines.rest().find_first_not_of(" \t\r\n\v\f") != std::string_view::npos) {
        LineReader peek(lines.rest());
        std::string_view line;
        peek.next(line);
        if (trim_white(line).empty())
            lines.next(line);
        else
            read_component(lines, source, records);
    }
    lines.finish();
    if (records.empty()) fail_file(source.name, "no component");
    return records;
}

}  // namespace

extern const Format kGeoNetFormat{
    RecordFormat::GeoNet, "geonet", "GeoNet V1A/V2A", false, is_geonet, read_geonet};

}  // namespace vannoque::formats
