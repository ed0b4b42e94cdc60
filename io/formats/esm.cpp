// ESM ASCII (the Engineering Strong-Motion database, ITACA's format): "KEY: value" header lines
// (EVENT_NAME first), then the samples, one or more to a line. UNITS, SAMPLING_INTERVAL_S and
// NDATA are required; NETWORK, STATION_CODE, LOCATION, STREAM, the first sample's time and
// PGA_CM/S^2 are read where given. Velocity and displacement files (DATA_TYPE) are refused.
#include <cmath>
#include <cstdio>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

bool is_esm(const Probe& probe) {
    const FirstLines first = first_lines(probe.text, 1);
    return first.count == 1 && starts_with_word(first.line[0], "EVENT_NAME:");
}

// A header line: a key of capitals, digits and "_/^.()-", a colon, the value.
bool header_line(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (char c : line.substr(0, colon))
        if (!(is_word(c) || c == '/' || c == '^' || c == '.' || c == '(' || c == ')' || c == '-'))
            return false;
    key = line.substr(0, colon);
    value = trim_white(line.substr(colon + 1));
    return true;
}

// "20190728_160919.870"
std::optional<double> first_sample(std::string_view text) {
    const std::string t(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    char under = 0;
    if (std::sscanf(t.c_str(), "%4d%2d%2d%c%2d%2d%lf", &y, &mo, &d, &under, &h, &mi, &s) != 7 ||
        under != '_')
        return std::nullopt;
    return epoch_seconds(y, mo, d, h, mi, s);
}

Records read_esm(const Source& source) {
    const QString& name = source.name;
    Lines lines(source);
    struct Value {
        std::string_view text;
        std::size_t line = 0;
    };
    Value units, interval, ndata, type, network, station, location, stream, start, pga;
    const struct {
        const char* key;
        Value* value;
    } keys[] = {{"UNITS", &units},
                {"SAMPLING_INTERVAL_S", &interval},
                {"NDATA", &ndata},
                {"DATA_TYPE", &type},
                {"NETWORK", &network},
                {"STATION_CODE", &station},
                {"LOCATION", &location},
                {"STREAM", &stream},
                {"DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS", &start},
                {"PGA_CM/S^2", &pga}};
    // The header runs to the first line that is no "KEY: value".
    const char* data = nullptr;
    std::size_t data_line = 0;
    for (;;) {
        const char* at = lines.rest().data();
        std::string_view line, key, value;
        if (!lines.next(line)) break;
        if (!header_line(line, key, value)) {
            data = at;
            data_line = lines.number();
            break;
        }
        for (const auto& k : keys)
            if (key == k.key && k.value->line == 0) *k.value = {value, lines.number()};
    }
    for (const auto& k : {std::pair{"UNITS", &units}, std::pair{"SAMPLING_INTERVAL_S", &interval},
                          std::pair{"NDATA", &ndata}})
        if (k.second->line == 0)
            fail_file(name, std::string("no ") + k.first + " in the ESM header");
    if (type.line != 0 && !starts_with_word(type.text, "ACCELERATION"))
        fail_at(name, type.line, "a " + std::string(type.text) + " record, not an acceleration");
    const auto unit = acceleration_unit(units.text, source.options.gravity);
    if (!unit) fail_at(name, units.line, "unknown units " + quoted(units.text));
    const double dt = number(interval.text, 1.0, name, interval.line);
    if (!(dt > 0))
        fail_at(name, interval.line,
                "SAMPLING_INTERVAL_S " + quoted(interval.text) + " is not a positive time step");
    const auto npts = whole_number(ndata.text);
    if (!npts || *npts < 1)
        fail_at(name, ndata.line,
                "NDATA " + quoted(ndata.text) + " is not a positive whole number");

    GroundRecord record = new_record(RecordFormat::Esm, dt);
    RecordInfo& info = record.info;
    info.network = std::string(network.text);
    info.station = std::string(station.text);
    info.location = std::string(location.text);
    info.channel_code = std::string(stream.text);
    info.component = info.channel_code;
    orient_by_code(info, info.channel_code);
    info.units_found = std::string(units.text);
    info.units_source = UnitsSource::File;
    if (start.line != 0) info.start_time = first_sample(start.text);
    if (pga.line != 0 && !pga.text.empty())
        info.header_peak = std::fabs(number(pga.text, 10.0, name, pga.line));

    if (data) {
        const std::string_view all = source.text;
        const std::string_view values = all.substr(static_cast<std::size_t>(data - all.data()));
        record.samples.reserve(std::min(static_cast<std::size_t>(*npts), values.size() / 2 + 1));
        read_free_values(values, data_line, *unit, lines.progress(), name, record.samples);
    }
    lines.finish();
    if (record.samples.size() != static_cast<std::size_t>(*npts))
        fail_at(name, ndata.line,
                "NDATA is " + std::to_string(*npts) + " but " +
                    std::to_string(record.samples.size()) + " values follow");
    Records records;
    records.push_back(std::move(record));
    return records;
}

}  // namespace

extern const Format kEsmFormat{RecordFormat::Esm, "esm", "ESM ASCII", false, is_esm, read_esm};

}  // namespace vannoque::formats
