// K-NET and KiK-net ASCII (NIED, Japan): 17 header lines of an 18-character key and its value,
// then the counts, eight to a line. Acceleration = (count − mean) × Scale Factor, in gal: the
// network's own "Max. Acc." is the peak of the record with its mean removed, so the mean is
// removed here too. One channel per file (.EW .NS .UD; KiK-net .EW1 … .UD2, 1 in the borehole,
// 2 at the surface).
#include <cmath>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

constexpr int kHeaderLines = 17;

bool is_knet(const Probe& probe) {
    const FirstLines first = first_lines(probe.text, 6);
    return first.count == 6 && starts_with_word(first.line[0], "ORIGIN TIME") &&
           starts_with_word(first.line[5], "STATION CODE");
}

struct Field {
    std::string_view value;
    std::size_t line = 0;
};

// The number that starts text ("100Hz", "3920(gal)"), and the text after it.
std::optional<double> leading_number(std::string_view text, std::string_view& after) {
    std::size_t end = 0;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.' ||
                                 (end == 0 && (text[end] == '-' || text[end] == '+'))))
        ++end;
    double value = 0;
    if (end == 0 || parse_point(text.substr(0, end), value) != Parsed::Number) return std::nullopt;
    after = text.substr(end);
    return value;
}

// The record's time in JST, 15 s after the first sample (the logger's trigger delay): the
// first sample in UTC.
std::optional<double> knet_start(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string t(trim(text));
    if (std::sscanf(t.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    const auto jst = epoch_seconds(y, mo, d, h, mi, s);
    if (!jst) return std::nullopt;
    return *jst - 15.0 - 9 * 3600.0;
}

Records read_knet(const Source& source) {
    const QString& name = source.name;
    Lines lines(source);
    struct Key {
        const char* key;  // in capitals
        Field field;
    } keys[] = {{"STATION CODE", {}},     {"RECORD TIME", {}}, {"SAMPLING FREQ(HZ)", {}},
                {"DURATION TIME(S)", {}}, {"DIR.", {}},        {"SCALE FACTOR", {}},
                {"MAX. ACC. (GAL)", {}}};
    for (int i = 0; i < kHeaderLines; ++i) {
        const std::string_view line =
            lines.expect("the K-NET header's line " + std::to_string(i + 1));
        for (Key& k : keys)
            if (starts_with_word(line, k.key) && k.field.line == 0)
                k.field = {trim(line.substr(std::string_view(k.key).size())), lines.number()};
    }
    for (const Key& k : keys)
        if (k.field.line == 0)
            fail_file(name, std::string("no '") + k.key + "' line in the K-NET header");
    const Field& station = keys[0].field;
    const Field& record_time = keys[1].field;
    const Field& freq_field = keys[2].field;
    const Field& duration_field = keys[3].field;
    const Field& dir = keys[4].field;
    const Field& scale_field = keys[5].field;
    const Field& max_field = keys[6].field;

    std::string_view after;
    const auto freq = leading_number(freq_field.value, after);
    if (!freq || !(*freq > 0) || !(trim(after).empty() || word_at(trim(after), 0, "HZ")))
        fail_at(name, freq_field.line,
                "Sampling Freq " + quoted(freq_field.value) + " is not a frequency in Hz");
    const double duration = number(duration_field.value, 1.0, name, duration_field.line);

    // "3920(gal)/6182761": gal per count.
    const auto full_scale = leading_number(scale_field.value, after);
    const std::size_t open = after.find('('), close = after.find(')'), slash = after.find('/');
    if (!full_scale || open != 0 || close == std::string_view::npos || slash != close + 1)
        fail_at(
            name, scale_field.line,
            "Scale Factor " + quoted(scale_field.value) + " is not of the form 3920(gal)/6182761");
    const std::string_view unit_text = after.substr(1, close - 1);
    const auto unit = acceleration_unit(unit_text, source.options.gravity);
    if (!unit) fail_at(name, scale_field.line, "unknown units " + quoted(unit_text));
    const double counts = number(trim(after.substr(slash + 1)), 1.0, name, scale_field.line);
    if (!(counts > 0))
        fail_at(name, scale_field.line,
                "Scale Factor " + quoted(scale_field.value) +
                    " divides by a count that is not positive");
    const double factor = *full_scale / counts * *unit;

    GroundRecord record = new_record(RecordFormat::Knet, 1.0 / *freq);
    RecordInfo& info = record.info;
    info.station = std::string(station.value);
    info.units_found = std::string(unit_text);
    info.units_source = UnitsSource::File;
    info.start_time = knet_start(record_time.value);
    // K-NET writes N-S, E-W, U-D; KiK-net numbers them, 1–3 in the borehole, 4–6 at the surface.
    struct Direction {
        const char* text;
        const char* component;
        int azimuth;  // -1: vertical
    } const directions[] = {{"N-S", "NS", 0}, {"E-W", "EW", 90}, {"U-D", "UD", -1},
                            {"1", "NS1", 0},  {"2", "EW1", 90},  {"3", "UD1", -1},
                            {"4", "NS2", 0},  {"5", "EW2", 90},  {"6", "UD2", -1}};
    const Direction* direction = nullptr;
    for (const Direction& d : directions)
        if (dir.value == d.text) direction = &d;
    if (!direction) fail_at(name, dir.line, "unknown direction " + quoted(dir.value));
    info.component = direction->component;
    info.orientation = direction->azimuth < 0 ? Orientation::Vertical : Orientation::Horizontal;
    if (direction->azimuth >= 0) info.azimuth = direction->azimuth;
    info.header_peak = std::fabs(number(max_field.value, *unit, name, max_field.line));

    const double expected = std::round(duration * *freq);
    if (!(expected >= 1 && expected < 1e9))
        fail_at(name, duration_field.line,
                "Duration Time " + quoted(duration_field.value) + " gives no samples");
    const std::size_t npts = static_cast<std::size_t>(expected);
    const std::string_view values = lines.rest();
    record.samples.reserve(std::min(npts, values.size() / 2 + 1));
    read_free_values(values, lines.number() + 1, 1.0, lines.progress(), name, record.samples);
    lines.finish();
    if (record.samples.size() != npts)
        fail_at(name, duration_field.line,
                "Duration Time(s) " + std::string(duration_field.value) + " at " + as_text(*freq) +
                    " Hz is " + std::to_string(npts) + " samples but " +
                    std::to_string(record.samples.size()) + " values follow");
    long double sum = 0;
    for (double c : record.samples) sum += c;
    const double mean = static_cast<double>(sum / record.samples.size());
    for (double& a : record.samples) a = (a - mean) * factor;
    Records records;
    records.push_back(std::move(record));
    return records;
}

}  // namespace

extern const Format kKnetFormat{RecordFormat::Knet, "knet", "K-NET/KiK-net ASCII", false, is_knet,
                                read_knet};

}  // namespace vannoque::formats
