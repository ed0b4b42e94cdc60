// PEER NGA .AT2: four header lines (database, event, units line, "NPTS=  7995, DT= .0050 SEC"
// or the older "  2688   0.0200   NPTS, DT"), then the values, any count per line.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "format_support.h"
#include "format_table.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

std::optional<Units> at2_units(std::string_view text) {
    struct Name {
        const char* text;
        Units units;
    };
    static const Name names[] = {
        {"G", Units::G},
        {"CM/S/S", Units::CentimetresPerS2},
        {"CM/S2", Units::CentimetresPerS2},
        {"CM/S^2", Units::CentimetresPerS2},
        {"CM/SEC/SEC", Units::CentimetresPerS2},
        {"CM/SEC2", Units::CentimetresPerS2},
        {"CM/SEC^2", Units::CentimetresPerS2},
        {"GAL", Units::CentimetresPerS2},
        {"M/S/S", Units::MetresPerS2},
        {"M/S2", Units::MetresPerS2},
        {"M/S^2", Units::MetresPerS2},
        {"M/SEC/SEC", Units::MetresPerS2},
        {"M/SEC2", Units::MetresPerS2},
        {"MM/S/S", Units::MillimetresPerS2},
        {"MM/S2", Units::MillimetresPerS2},
        {"MM/S^2", Units::MillimetresPerS2},
        {"MM/SEC/SEC", Units::MillimetresPerS2},
    };
    for (const Name& n : names)
        if (text == n.text) return n.units;
    return std::nullopt;
}

// The run of characters from i that are neither white nor a comma.
std::string_view value_at(std::string_view s, std::size_t i) {
    std::size_t end = i;
    while (end < s.size() && !is_white(s[end]) && s[end] != ',') ++end;
    return s.substr(i, end - i);
}

// "KEY = value" anywhere in the line, the first KEY followed by '=': the value runs to the next
// blank or comma and may be empty. A key that must start a word has no letter, digit or '_'
// before it.
std::optional<std::string_view> keyed_value(std::string_view s, std::string_view key,
                                            bool word_start) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!word_at(s, i, key)) continue;
        if (word_start && i > 0 && is_word(s[i - 1])) continue;
        const std::size_t eq = skip_white(s, i + key.size());
        if (eq < s.size() && s[eq] == '=') return value_at(s, skip_white(s, eq + 1));
    }
    return std::nullopt;
}

// The older count line: two fields, then "NPTS" starting the third, a comma and "DT" ending a
// word: "  2688   0.0200   NPTS, DT".
std::optional<std::pair<std::string_view, std::string_view>> older_count_line(std::string_view s) {
    std::string_view rest = s;
    const std::string_view npts = next_blank_field(rest);
    const std::string_view dt = next_blank_field(rest);
    // Fields here end at any white character, not only blanks.
    if (npts.empty() || dt.empty()) return std::nullopt;
    for (std::string_view f : {npts, dt})
        if (std::any_of(f.begin(), f.end(), is_white)) return std::nullopt;
    std::size_t i = static_cast<std::size_t>(rest.data() - s.data());
    const std::size_t start = skip_white(s, i);
    if (start == i || !word_at(s, start, "NPTS")) return std::nullopt;
    i = skip_white(s, start + 4);
    if (i >= s.size() || s[i] != ',') return std::nullopt;
    i = skip_white(s, i + 1);
    if (!word_at(s, i, "DT")) return std::nullopt;
    if (i + 2 < s.size() && is_word(s[i + 2])) return std::nullopt;
    return std::pair{npts, dt};
}

struct StatedUnits {
    Units units;
    std::string text;  // as the line writes them
};

// The units line: "ACCELERATION TIME SERIES IN UNITS OF G". Returns the units it states, if any.
std::optional<StatedUnits> at2_units_line(std::string_view line, const QString& name) {
    constexpr std::size_t kUnitsLine = 3;
    if (find_word(line, "VELOCITY") != std::string_view::npos)
        fail_at(name, kUnitsLine, "a velocity record, not an acceleration: " + quoted(trim(line)));
    if (find_word(line, "DISPLACEMENT") != std::string_view::npos)
        fail_at(name, kUnitsLine,
                "a displacement record, not an acceleration: " + quoted(trim(line)));
    // "UNITS", white, "OF", white, then the units up to a blank or comma.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!word_at(line, i, "UNITS")) continue;
        std::size_t k = skip_white(line, i + 5);
        if (k == i + 5 || !word_at(line, k, "OF")) continue;
        const std::size_t at = skip_white(line, k + 2);
        if (at == k + 2) continue;
        const std::string_view stated = value_at(line, at);
        if (stated.empty()) continue;
        std::string upper_stated(stated);
        std::transform(upper_stated.begin(), upper_stated.end(), upper_stated.begin(), upper);
        const auto known = at2_units(upper_stated);
        if (!known) fail_at(name, kUnitsLine, "unknown units " + quoted(upper_stated));
        return StatedUnits{*known, std::string(stated)};
    }
    return std::nullopt;
}

Records read_at2(const Source& source) {
    constexpr std::size_t kCountLine = 4;
    const std::string_view text = source.text;
    const QString& name = source.name;
    const RecordOptions& options = source.options;
    Progress progress(source);
    LineReader lines(text);
    std::string_view header[4];
    for (std::string_view& h : header)
        if (!lines.next(h))
            fail_file(name, "an AT2 file has four header lines, this one has " +
                                std::to_string(lines.count()) + " lines");

    GroundRecord record = new_record(RecordFormat::At2, 0);
    Units units = Units::G;
    if (const auto stated = at2_units_line(header[2], name)) {
        units = stated->units;
        record.info.units_found = stated->text;
        record.info.units_source = UnitsSource::File;
    } else if (options.units) {
        units = *options.units;
        record.info.units_source = UnitsSource::Given;
    }
    if (record.info.units_source != UnitsSource::File) record.info.units_found = units_name(units);

    // "NPTS=   7995, DT=   .0050 SEC," or the older "  2688   0.0200   NPTS, DT".
    const std::string_view count_line = header[3];
    std::string_view npts_text, dt_text;
    const auto npts_is = keyed_value(count_line, "NPTS", false);
    const auto dt_is = keyed_value(count_line, "DT", true);
    if (npts_is && dt_is) {
        npts_text = *npts_is;
        dt_text = *dt_is;
    } else if (const auto older = older_count_line(count_line)) {
        npts_text = older->first;
        dt_text = older->second;
    } else {
        fail_at(name, kCountLine, quoted(trim(count_line)) + " is no line of NPTS and DT");
    }
    const bool whole = !npts_text.empty() && npts_text.size() <= 9 &&
                       std::all_of(npts_text.begin(), npts_text.end(), is_digit);
    if (!whole) fail_at(name, kCountLine, "NPTS " + quoted(npts_text) + " is not a whole number");
    std::size_t npts = 0;
    std::from_chars(npts_text.data(), npts_text.data() + npts_text.size(), npts);
    const double dt = number(dt_text, 1.0, name, kCountLine);
    if (!(dt > 0))
        fail_at(name, kCountLine, "DT " + quoted(dt_text) + " is not a positive time step");
    record.dt = dt;

    const double factor = units_factor(units, options.gravity);
    // NPTS is only a claim: reserve no more than the rest of the file can hold, a value and a
    // separator at least each, and let the vector grow if the claim was low.
    const std::size_t rest =
        text.size() - static_cast<std::size_t>(count_line.data() + count_line.size() - text.data());
    record.samples.reserve(std::min(npts, rest / 2 + 1));
    read_free_values(lines.rest(), kCountLine + 1, factor, progress, name, record.samples);
    progress.finish();
    if (record.samples.size() != npts)
        fail_at(name, kCountLine,
                "NPTS is " + std::to_string(npts) + " but " +
                    std::to_string(record.samples.size()) + " values follow");
    if (record.samples.empty()) fail_file(name, "no samples");
    Records records;
    records.push_back(std::move(record));
    return records;
}

// One of the first four lines holds "NPTS".
bool is_at2(const Probe& probe) {
    LineReader lines(probe.text);
    std::string_view line;
    while (lines.count() < 4 && lines.next(line))
        if (find_word(line, "NPTS") != std::string_view::npos) return true;
    return false;
}

}  // namespace

extern const Format kAt2Format{RecordFormat::At2, "at2", "PEER NGA AT2", false, is_at2, read_at2};

}  // namespace vannoque::formats
